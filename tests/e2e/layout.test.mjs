// The window at the sizes people use, on the real app: the page itself never
// scrolls, the first row of the table is in view as soon as a project of four
// files opens, key fields show their whole text, the header stays put while
// the table scrolls in its own pane, Compare scrolls in its pane, and typing
// goes where it is meant to (a new key, Enter from key to value, a search
// result, Revert asking first).
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { Key } from "selenium-webdriver";
import { useApp } from "./lib/use-app.mjs";
import { dismissToasts, drawn, openTab, sleep, waitForStatus } from "./views-steps.mjs";

const LONG_KEY = "NEXT_PUBLIC_SUPABASE_ANONYMOUS_ACCESS_KEY_FOR_BROWSER";
const KEYS = [
  "DATABASE_URL",
  "STRIPE_SECRET_KEY",
  "SHADOW_DATABASE_URL",
  LONG_KEY,
  ...Array.from({ length: 36 }, (_, i) => `SETTING_NUMBER_${i}`),
];
const env = (keys) => keys.map((key, i) => `${key}=value-${i}`).join("\n") + "\n";

const FILES = {
  "api/.env": "PORT=8000\n",
  "shop/web/.env": env(KEYS),
  "shop/web/.env.example": env(KEYS.slice(0, 3)).replaceAll(/=.*/g, "="),
  "shop/web/.env.local": "STRIPE_SECRET_KEY=sk_local\n",
  "shop/web/.env.production": env(KEYS.slice(0, 5)),
};

/** How the window's page stands: its scroll size against the viewport. */
const pageScroll = (app) =>
  app.driver.executeScript(
    `const page = document.scrollingElement;
     return { scrollHeight: page.scrollHeight, scrollWidth: page.scrollWidth, innerHeight, innerWidth };`,
  );

async function assertPageDoesNotScroll(app, where) {
  const page = await pageScroll(app);
  assert.ok(page.scrollHeight <= page.innerHeight, `${where}: the page is ${page.scrollHeight}px tall in ${page.innerHeight}px`);
  assert.ok(page.scrollWidth <= page.innerWidth, `${where}: the page is ${page.scrollWidth}px wide in ${page.innerWidth}px`);
}

/** Key fields whose text does not show whole: cut by the field, or wrapped inside a word. */
const cutKeys = (app) =>
  app.driver.executeScript(`
    const cut = [];
    for (const field of document.querySelectorAll('input[aria-label="Key"]')) {
      const wrapped = field.parentElement.querySelector('[data-key-wrapped]');
      if (wrapped) {
        // Shown wrapped while not typed in: whole, and each line breaks after an underscore.
        const breaksInsideWords = [...wrapped.childNodes]
          .filter((node) => node.nodeType === 3)
          .some((node) => {
            const range = document.createRange();
            range.selectNodeContents(node);
            return range.getClientRects().length > 1;
          });
        if (wrapped.textContent !== field.value || wrapped.scrollWidth > wrapped.clientWidth || breaksInsideWords) cut.push(field.value);
      } else if (field.scrollWidth > field.clientWidth) {
        cut.push(field.value);
      }
    }
    return cut;`);

const rectOf = (app, element) => app.driver.executeScript("const r = arguments[0].getBoundingClientRect(); return { top: r.top, bottom: r.bottom };", element);

describe("the window at 1280×800 and at 800×600", () => {
  const { app } = useApp({ tree: FILES, prefix: "tessary-layout-", ready: (app) => waitForStatus(app, "Loaded .env") });

  for (const [width, height] of [
    [1280, 800],
    [800, 600],
  ]) {
    it(`at ${width}×${height}: the table's first row shows at once, the page never scrolls, keys show whole, the header stays`, async () => {
      await app.driver.manage().window().setRect({ x: 0, y: 0, width, height });
      await (await app.find("treeitem", /^api/)).click();
      await app.find("textbox", "Value of PORT");
      await (await app.find("treeitem", /^shop\/web/)).click();
      const first = await app.find("textbox", "Value of DATABASE_URL");
      await drawn(app);
      const viewport = await app.driver.executeScript("return innerHeight;");
      assert.ok(viewport >= height - 60, `the viewport is ${viewport}px tall`);
      const row = await rectOf(app, first);
      assert.ok(row.top >= 0 && row.bottom <= viewport, `the first row stands at ${row.top}-${row.bottom} of ${viewport}`);
      await assertPageDoesNotScroll(app, "the table");
      assert.deepEqual(await cutKeys(app), []);
      if (process.env.TESSARY_LAYOUT_SHOTS) app.screenshot(`layout-${width}x${height}-table`);

      // The table scrolls in its pane; Save and Show values stay where they were.
      const save = await app.find("button", "Save");
      const before = await rectOf(app, save);
      const scrolled = await app.driver.executeScript(
        `let pane = arguments[0];
         while (pane && getComputedStyle(pane).overflowY !== "auto") pane = pane.parentElement;
         pane.scrollTop = pane.scrollHeight;
         return pane.scrollTop;`,
        first,
      );
      assert.ok(scrolled > 0, "the table pane scrolled");
      await drawn(app);
      assert.deepEqual(await rectOf(app, save), before);
      await app.find("switch", "Show values");
      const last = await rectOf(app, await app.find("textbox", "Value of SETTING_NUMBER_35"));
      assert.ok(last.bottom <= viewport, `the last row ends at ${last.bottom} of ${viewport}`);
      await assertPageDoesNotScroll(app, "the scrolled table");

      // Compare scrolls inside its own pane, its column headers on one line each.
      await openTab(app, "Compare");
      await app.waitFor("the compare table", async () =>
        app.driver.executeScript("return [...document.querySelectorAll('thead th')].some((th) => th.textContent === '.env.production') || undefined;"),
      );
      const headers = await app.driver.executeScript(
        "return [...document.querySelectorAll('thead th')].map((th) => [th.textContent, th.querySelector('span')?.getClientRects().length ?? 1]);",
      );
      for (const [name, lines] of headers) assert.equal(lines, 1, `the header ${name} takes ${lines} lines`);
      await assertPageDoesNotScroll(app, "the Compare tab");
      if (process.env.TESSARY_LAYOUT_SHOTS) app.screenshot(`layout-${width}x${height}-compare`);
      await openTab(app, "Table");
    });
  }
});

describe("typing goes where it is meant", () => {
  const { app } = useApp({
    tree: { "web/.env": "DATABASE_URL=postgres://db\nSHADOW_DATABASE_URL=postgres://shadow\n" },
    prefix: "tessary-typing-",
    ready: (app) => waitForStatus(app, "Loaded .env"),
  });
  const focused = () => app.driver.executeScript("const el = document.activeElement; return [el.getAttribute('aria-label'), el.value];");
  const keys = () => app.driver.executeScript("return [...document.querySelectorAll('input[aria-label=\"Key\"]')].map((field) => field.value);");

  it("Add variable: typing replaces the new key; Enter goes on to the value", async () => {
    await (await app.find("button", "Add variable")).click();
    await app.waitFor("the new key focused", async () => (await focused())[1] === "NEW_KEY" || undefined);
    await app.driver.actions().sendKeys("new flag").perform();
    assert.deepEqual(await keys(), ["DATABASE_URL", "SHADOW_DATABASE_URL", "NEW_FLAG"]);
    await app.driver.actions().sendKeys(Key.ENTER).perform();
    assert.equal((await focused())[0], "Value of NEW_FLAG");
    assert.deepEqual(await keys(), ["DATABASE_URL", "SHADOW_DATABASE_URL", "NEW_FLAG"]);
  });

  it("Enter on a search result focuses the value of its key, so typing leaves the key as it is", async () => {
    await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys("F").keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await (await app.find("textbox", "Key or value")).sendKeys("shadow");
    const hit = await app.waitFor("the result", async () =>
      app.driver.executeScript("return [...document.querySelectorAll('[data-hit]')].find((el) => el.textContent.includes('SHADOW_DATABASE_URL'));"),
    );
    await hit.sendKeys(Key.ENTER);
    await app.waitFor("the value focused", async () => (await focused())[0] === "Value of SHADOW_DATABASE_URL" || undefined);
    await app.driver.actions().sendKeys("x").perform();
    assert.deepEqual(await keys(), ["DATABASE_URL", "SHADOW_DATABASE_URL", "NEW_FLAG"]);
  });

  it("Revert asks first: Cancel keeps the edits, Discard drops them", async () => {
    const question = "Discard all unsaved changes to .env?";
    const answer = async (button) => {
      await app.find("alertdialog", question);
      const [choice] = await app.driver.executeScript(
        "return [...document.querySelectorAll('[role=alertdialog] button')].filter((b) => b.textContent === arguments[0]);",
        button,
      );
      await choice.click();
      await app.waitFor("the question gone", async () => (await app.query("alertdialog", question)).length === 0 || undefined);
    };
    await dismissToasts(app);
    await (await app.find("button", "Revert")).click();
    await answer("Cancel");
    assert.deepEqual(await keys(), ["DATABASE_URL", "SHADOW_DATABASE_URL", "NEW_FLAG"]);
    await (await app.find("button", "Revert")).click();
    await answer("Discard");
    await app.waitFor("the file as on disk", async () => (await keys()).length === 2 || undefined);
    // Nothing left to drop: Revert reads the file again without asking.
    await (await app.find("button", "Revert")).click();
    await sleep(300);
    assert.equal((await app.query("alertdialog", question)).length, 0);
  });
});
