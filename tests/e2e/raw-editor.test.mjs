// The raw tab's editor on the real app: its code arrives as a chunk of its
// own after start-up, typing reaches the table and the file, Ctrl+F finds
// text, Ctrl+Z takes an edit back, and values stay hidden (but on the
// cursor's line) until "Show values" is on: also the lines a typed quote
// takes into the cursor's value, and in what the search panel announces.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { Key } from "selenium-webdriver";
import { useApp } from "./lib/use-app.mjs";
import { drawn as afterFrames, openTab, press, tableKeys, waitForStatus } from "./views-steps.mjs";

const ENV = "# api\nDB_HOST=localhost\nDB_PASS=hunter2\n";
const MASK = "••••••••";

/** The lines of the editor as drawn, and whether it has the focus. */
function editorState(app) {
  return app.driver.executeScript(`
    const content = document.querySelector('.cm-content');
    return content && {
      drawn: [...content.querySelectorAll('.cm-line')].map((line) => line.textContent),
      focused: content.contains(document.activeElement),
    };`);
}

/**
 * When the editor chunk arrived (the page marks it; the web view keeps no
 * resource timing for its own scheme) and when the first file reached the
 * page, in ms since the page began; and what the first page loads.
 */
function chunkFetches(app) {
  return app.driver.executeScript(`
    const read = performance.getEntriesByName("tessary-bridge:read_env_file")[0];
    return {
      fetched: performance.getEntriesByName("tessary:raw-editor-loaded").map((entry) => entry.startTime),
      firstRead: read ? read.startTime : null,
      atStart: [...document.querySelectorAll('script[src], link[href]')].map((el) => el.getAttribute('src') ?? el.getAttribute('href')),
    };`);
}

describe("raw editor", () => {
  const { app, root } = useApp({
    tree: { "api/.env": ENV },
    prefix: "tessary-raw-",
    ready: (app) => app.find("textbox", "Value of DB_PASS", 30_000),
  });

  it("is not part of the first page: its chunk is fetched after the first file is shown", async () => {
    const start = await chunkFetches(app);
    assert.equal(start.atStart.filter((url) => /RawTextEditor/.test(url)).length, 0, `at start: ${start.atStart}`);
    assert.ok(start.firstRead !== null, "the first file reached the page");
    for (const at of start.fetched) assert.ok(at > start.firstRead, `fetched at ${at} ms, before the first file (${start.firstRead} ms)`);
    await openTab(app, "Raw");
    await app.find("textbox", "Raw text");
    const opened = await chunkFetches(app);
    assert.equal(opened.fetched.length, 1, "arrived once, on idle or when the tab opened");
  });

  it("hides values but on the cursor's line, and shows them all with Show values", async () => {
    const drawn = async () => (await editorState(app)).drawn;
    assert.deepEqual(await drawn(), ["# api", `DB_HOST=${MASK}`, `DB_PASS=${MASK}`, ""]);
    const editor = await app.find("textbox", "Raw text");
    await editor.click();
    await press(app, Key.CONTROL, Key.HOME);
    await press(app, null, Key.ARROW_DOWN, Key.END);
    await app.waitFor("the cursor's line in clear", async () =>
      JSON.stringify(await drawn()) === JSON.stringify(["# api", "DB_HOST=localhost", `DB_PASS=${MASK}`, ""]),
    );
    await (await app.find("switch", "Show values")).click();
    await app.waitFor("every value in clear", async () =>
      JSON.stringify(await drawn()) === JSON.stringify(["# api", "DB_HOST=localhost", "DB_PASS=hunter2", ""]),
    );
    await (await app.find("switch", "Show values")).click();
  });

  it("types into the table and the file, finds with Ctrl+F, and takes an edit back with Ctrl+Z", async () => {
    const editor = await app.find("textbox", "Raw text");
    await editor.click();
    await press(app, Key.CONTROL, Key.END);
    await press(app, null, "FOO=bar");
    await app.waitFor("the typed line", async () => (await editorState(app)).drawn.at(-1) === "FOO=bar");

    // Search: Ctrl+F opens the panel with its field focused; Enter selects the next match.
    await press(app, Key.CONTROL, "f");
    const field = await app.find("textbox", /^(Find|Search)$/);
    await app.waitFor("the search field focused", () =>
      app.driver.executeScript("return document.activeElement === arguments[0];", field),
    );
    await press(app, null, "DB_PASS", Key.ENTER);
    await app.waitFor("the match selected", () =>
      app.driver.executeScript("return document.querySelectorAll('.cm-searchMatch-selected').length === 1;"),
    );
    // Escape closes the panel and gives the focus back to the text.
    await press(app, null, Key.ESCAPE);
    await app.waitFor("the text focused", async () => (await editorState(app)).focused);

    // Undo: back in the text, Ctrl+Z removes the typed line again. Keys
    // that arrive further apart than the editor's grouping delay (a loaded
    // machine) are undone one group at a time, each Ctrl+Z taking a part of
    // the line away and none bringing anything back.
    let left = "FOO=bar";
    for (let presses = 0; left !== "" && presses < "FOO=bar".length; presses++) {
      const before = left;
      await press(app, Key.CONTROL, "z");
      await app.waitFor("a part of the typed line undone", async () => {
        left = (await editorState(app)).drawn.at(-1);
        return left !== before;
      });
      assert.ok(before.startsWith(left), `Ctrl+Z took "${before}" to "${left}"`);
    }
    assert.equal(left, "", "the typed line undone");
    await press(app, Key.CONTROL, Key.END);
    await press(app, null, "NEW=1");
    assert.deepEqual(await tableKeys(app), ["DB_HOST", "DB_PASS", "NEW"]);

    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("s").keyUp(Key.CONTROL).perform();
    await waitForStatus(app, "File saved.");
    assert.equal(readFileSync(join(root, "api", ".env"), "utf8"), `${ENV}NEW=1`);
  });

  it("keeps the lines an opening quote takes into the cursor's value hidden, and says only where a match is", async () => {
    // Compose reads a quoted value on to the next quote, over lines.
    await (await app.find("combobox", "Read as")).click();
    await (await app.find("option", "Docker Compose")).click();
    await openTab(app, "Raw");
    await (await app.find("textbox", "Raw text")).click();
    await press(app, Key.CONTROL, Key.END);
    await press(app, null, Key.ENTER, "C=plain", Key.ENTER, "D=topsecret_d", Key.ENTER, 'E="ysecret"');
    await press(app, null, Key.ARROW_UP, Key.ARROW_UP, Key.HOME, Key.ARROW_RIGHT, Key.ARROW_RIGHT);
    await afterFrames(app);
    const reads = () => app.driver.executeScript('return performance.getEntriesByName("tessary:raw-edit-read").length;');
    const before = await reads();
    await press(app, null, '"');
    // Typing is drawn at once and read after the frame; then drawn from the new reading.
    await app.waitFor("the quote read", async () => (await reads()) > before);
    assert.deepEqual((await editorState(app)).drawn.slice(-3), ['C="plain', MASK, MASK]);
    const content = () => app.driver.executeScript("return document.querySelector('.cm-content').textContent;");
    for (const secret of ["topsecret", "ysecret"]) assert.ok(!(await content()).includes(secret), secret);

    // What the search panel announces, as it comes (it clears it soon after).
    await app.driver.executeScript(`
      window.announced = [];
      const region = document.querySelector('.cm-announced');
      new MutationObserver(() => window.announced.push(region.textContent))
        .observe(region, { childList: true, subtree: true, characterData: true });`);
    await press(app, Key.CONTROL, "f");
    await app.find("textbox", /^(Find|Search)$/);
    await press(app, null, "topsecret", Key.ENTER);
    const announced = await app.waitFor("the match announced", async () => {
      const said = await app.driver.executeScript("return window.announced;");
      return said.some((text) => text.startsWith("Match")) && said;
    });
    assert.ok(announced.includes("Match 1 of 1, line 6"), JSON.stringify(announced));
    for (const text of announced) for (const secret of ["topsecret", "ysecret", "plain"]) assert.ok(!text.includes(secret), text);
    for (const secret of ["topsecret", "ysecret"]) assert.ok(!(await content()).includes(secret), secret);
  });
});
