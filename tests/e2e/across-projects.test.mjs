// Every project at once, on the real app: "Search all files" finds a key in
// three projects, a result opens its file with the row focused, and "Change
// value…" writes a new value into the two files chosen, each read back by
// Node's own loader, while the third file is left byte for byte.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { parse } from "dotenv";
import { Key } from "selenium-webdriver";
import { useApp } from "./lib/use-app.mjs";
import { retype, waitForStatus } from "./views-steps.mjs";

const FILES = {
  "web/.env": "# web\nSTRIPE_KEY=sk_old_1\nPORT=3000\n",
  "web/.env.example": "STRIPE_KEY=\nPORT=\nSENTRY_DSN=\n",
  "web/package.json": "{}\n",
  "api/.env": 'STRIPE_KEY="sk_old_1" # shared\n',
  "api/package.json": "{}\n",
  "jobs/.env": "STRIPE_KEY=sk_jobs_own\n",
  "jobs/package.json": "{}\n",
};
const NEW_VALUE = "sk new #2 'x'";

/** Ctrl+Shift+F, both held as a person holds them. */
async function openSearch(app) {
  await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys("F").keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
}

describe("across projects", () => {
  const { app, root } = useApp({
    tree: FILES,
    prefix: "tessary-across-",
    ready: (app) => waitForStatus(app, "Loaded .env"),
  });
  const path = (file) => join(root, file);

  it("marks a file that lacks keys of its example in the file list", async () => {
    await (await app.find("treeitem", /^web/)).click();
    await app.findText("1 missing");
  });

  it("finds a key in every project from Ctrl+Shift+F, masked values said as matching", async () => {
    await openSearch(app);
    const field = await app.find("textbox", "Key or value");
    await field.sendKeys("sk_old");
    // Values are hidden: a match in a value is said, not shown.
    await app.waitFor("two value matches", async () => (await app.queryText("value matches")).length === 2 || undefined);
    assert.equal((await app.queryText("sk_old_1")).length, 0);
    await retype(field, "stripe");
    // Three projects' .env and web's example.
    await app.waitFor("four results", async () => (await app.query("button", /^STRIPE_KEY/)).length === 4 || undefined);
    // web's .env lacks SENTRY_DSN of its example.
    await retype(field, "sentry");
    await app.findText("missing in .env");
    app.screenshot("across-search");
  });

  it("opens a result's file with the key's row focused", async () => {
    const field = await app.find("textbox", "Key or value");
    await retype(field, "STRIPE");
    await app.waitFor("four results", async () => (await app.query("button", /^STRIPE_KEY/)).length === 4 || undefined);
    const jobs = await app.driver.executeScript(
      "return [...document.querySelectorAll('[data-hit]')].find((b) => b.closest('section')?.getAttribute('aria-label') === 'jobs');",
    );
    await jobs.sendKeys(Key.ENTER);
    await waitForStatus(app, "Loaded .env");
    // What is typed next goes into the value, not the key looked for.
    const focused = await app.driver.executeScript("return document.activeElement.getAttribute('aria-label');");
    assert.equal(focused, "Value of STRIPE_KEY");
    // The project heading follows the file opened.
    assert.equal(await app.driver.executeScript("return document.querySelector('main h2').textContent;"), "jobs");
  });

  it("changes the value in the two files that held the same one, the third untouched", async () => {
    const jobsBefore = readFileSync(path("jobs/.env"), "utf8");
    await openSearch(app);
    const field = await app.find("textbox", "Key or value");
    await retype(field, "STRIPE_KEY");
    const webHit = await app.driver.executeScript(
      "return [...document.querySelectorAll('[data-hit]')].find((b) => b.closest('section')?.getAttribute('aria-label') === 'web');",
    );
    const change = await app.driver.executeScript(
      "return arguments[0].closest('li').querySelector('button:not([data-hit])');",
      webHit,
    );
    assert.equal(await change.getText(), "Change value…");
    await change.click();
    // Checked: the files whose value is web's.
    const boxes = await app.driver.executeScript(
      "return [...document.querySelectorAll('input[type=checkbox]')].map((box) => [box.closest('label').querySelector('[title]').title, box.checked]);",
    );
    assert.deepEqual(boxes, [
      [path("api/.env"), true],
      [path("jobs/.env"), false],
      [path("web/.env"), true],
      [path("web/.env.example"), false],
    ]);
    await (await app.find("textbox", "New value")).sendKeys(NEW_VALUE);
    app.screenshot("across-change");
    await (await app.find("button", "Apply to 2 files")).click();
    await app.findText("Changed 2 files.");
    app.screenshot("across-summary");

    for (const file of ["web/.env", "api/.env"]) assert.equal(parse(readFileSync(path(file), "utf8")).STRIPE_KEY, NEW_VALUE, file);
    assert.equal(readFileSync(path("web/.env"), "utf8").split("\n")[0], "# web");
    assert.match(readFileSync(path("api/.env"), "utf8"), /# shared\n$/);
    assert.equal(readFileSync(path("jobs/.env"), "utf8"), jobsBefore);
    // No backup was asked for: nothing but the files beside them.
    assert.deepEqual(readdirSync(path("api")).sort(), [".env", "package.json"]);
  });
});
