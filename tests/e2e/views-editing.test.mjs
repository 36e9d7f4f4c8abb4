// The views on the real app: a folder restored at start, the table, raw and
// diff tabs, saving with and without keeping history, revert and a failed save,
// all against real files in a temporary folder.
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { Key } from "selenium-webdriver";
import { useApp } from "./lib/use-app.mjs";
import {
  diffEntries,
  dismissToasts,
  openTab,
  retype,
  statusLine,
  tableKeys,
  toastDescription,
  typeAtEnd,
  waitForStatus,
} from "./views-steps.mjs";

const API_ENV = "# api\nDB_HOST=localhost\nDB_PASS=hunter2\nexport PORT = 8080\n";

describe("editing a restored folder", () => {
  const { app, root } = useApp({
    tree: {
      "api/.env": API_ENV,
      "api/.env.local": "LOCAL=1\n",
      "web/.env": "WEB_URL=http://localhost:3000\n",
    },
    prefix: "tessary-views-",
  });
  const apiEnv = () => join(root, "api", ".env");

  it("restores the last folder: projects listed, the first group selected, its first file open", async () => {
    await waitForStatus(app, "Loaded .env");
    await app.findText(root);
    await app.find("treeitem", /^api\s*2$/);
    await app.find("treeitem", /^web\s*1$/);
    await app.find("heading", "api");
    assert.deepEqual(await tableKeys(app), ["DB_HOST", "DB_PASS", "PORT"]);
    const value = await app.find("textbox", "Value of DB_PASS");
    assert.equal(await value.getAttribute("type"), "password");
  });

  it("edits a value, renames a key, adds and removes a variable in the table", async () => {
    await (await app.find("switch", "Show values")).click();
    await retype(await app.find("textbox", "Value of DB_HOST"), "db.internal");
    const key = await app.find("textbox", "Value of DB_PASS").then(() =>
      app.driver.executeScript("return document.querySelectorAll('input[aria-label=Key]')[1];"),
    );
    // A key already in the file keeps the case typed; a blank is refused on the way.
    await retype(key, "DB PASSWORD");
    assert.equal(await key.getAttribute("value"), "DBPASSWORD");
    await retype(key, "DB_PASSWORD");
    assert.equal(await key.getAttribute("value"), "DB_PASSWORD");
    await (await app.find("button", "Add variable")).click();
    await (await app.find("button", "Remove PORT")).click();
    assert.deepEqual(await tableKeys(app), ["DB_HOST", "DB_PASSWORD", "NEW_KEY"]);
    assert.deepEqual(await diffEntries(app), [
      ["DB_HOST", "localhost -> db.internal", "updated"],
      ["DB_PASS", "Removed: hunter2", "removed"],
      ["DB_PASSWORD", "Added: hunter2", "added"],
      ["NEW_KEY", "Added: value", "added"],
      ["PORT", "Removed: 8080", "removed"],
    ]);
  });

  it("a second Add variable keeps what was typed into the new row and goes back to its key field", async () => {
    await openTab(app, "Table");
    const value = await app.find("textbox", "Value of NEW_KEY");
    await retype(value, "mine");
    await (await app.find("button", "Add variable")).click();
    assert.equal(await value.getAttribute("value"), "mine");
    const focused = await app.driver.executeScript(
      "const field = document.activeElement; return [field.getAttribute('aria-label'), field.value];",
    );
    assert.deepEqual(focused, ["Key", "NEW_KEY"]);
    assert.deepEqual(await tableKeys(app), ["DB_HOST", "DB_PASSWORD", "NEW_KEY"]);
  });

  it("edits in the raw tab reach the table and the diff; hidden values stay hidden in the diff", async () => {
    await openTab(app, "Raw");
    await typeAtEnd(await app.find("textbox", "Raw text"), "FOO=bar");
    assert.deepEqual(await tableKeys(app), ["DB_HOST", "DB_PASSWORD", "NEW_KEY", "FOO"]);
    await (await app.find("switch", "Show values")).click();
    const entries = await diffEntries(app);
    assert.deepEqual(entries[1], ["DB_PASS", "Removed: ••••••••", "removed"]);
    assert.deepEqual(entries[3], ["FOO", "Added: ••••••••", "added"]);
    // The removed badge is the warning one, the others the secondary one.
    const classes = await app.driver.executeScript(
      "return [...document.querySelectorAll('[role=tabpanel]:not([hidden]) li span')].map((badge) => badge.className.includes('text-destructive'));",
    );
    assert.deepEqual(classes, [false, true, false, false, false, true]);
  });

  it("saves keeping the previous version in the history: the raw text on disk, counts in the toast, the status line, no copy beside the file", async () => {
    await dismissToasts(app);
    await (await app.find("button", "Save")).click();
    assert.equal(await toastDescription(app, "File saved"), "Added: 3, Updated: 1, Removed: 2 (the previous version is kept in History).");
    await waitForStatus(app, "File saved.");
    assert.equal(
      readFileSync(apiEnv(), "utf8"),
      "# api\nDB_HOST=db.internal\nDB_PASSWORD=hunter2\nNEW_KEY=mine\nFOO=bar",
    );
    assert.deepEqual(readdirSync(join(root, "api")).sort(), [".env", ".env.local"]);
    assert.deepEqual(await diffEntries(app), []);
    await app.findText("No changes yet.");
  });

  it("saves on Ctrl+S with Keep history off: the file written, nothing kept", async () => {
    await dismissToasts(app);
    const keep = await app.find("switch", "Keep history");
    await keep.click();
    await openTab(app, "Table");
    await retype(await app.find("textbox", "Value of FOO"), "baz");
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("s").keyUp(Key.CONTROL).perform();
    assert.equal(await toastDescription(app, "File saved"), "Added: 0, Updated: 1, Removed: 0.");
    assert.deepEqual(readdirSync(join(root, "api")).sort(), [".env", ".env.local"]);
    assert.match(readFileSync(apiEnv(), "utf8"), /\nFOO=baz$/);
    await keep.click();
  });

  it("reverts from the raw tab: the file read again, the table tab active", async () => {
    await openTab(app, "Raw");
    await typeAtEnd(await app.find("textbox", "Raw text"), "\nSCRATCH=1");
    await (await app.find("button", "Revert")).click();
    // Unsaved edits are dropped only once the question is answered.
    const question = await app.find("alertdialog", "Discard all unsaved changes to .env?");
    await (await question.findElement({ xpath: ".//button[normalize-space()='Discard']" })).click();
    const table = await app.find("tab", "Table");
    await app.waitFor("the table tab", async () => (await table.getAttribute("aria-selected")) === "true");
    assert.deepEqual(await tableKeys(app), ["DB_HOST", "DB_PASSWORD", "NEW_KEY", "FOO"]);
    assert.equal(await statusLine(app), "Loaded .env");
  });

  it("a failed save says why, with the path, and keeps the changes", async () => {
    await dismissToasts(app);
    const saved = readFileSync(apiEnv(), "utf8");
    // A folder where the file was: no rename can replace it, not even as root.
    rmSync(apiEnv());
    mkdirSync(apiEnv());
    try {
      await retype(await app.find("textbox", "Value of NEW_KEY"), "changed");
      await (await app.find("button", "Save")).click();
      const sentence = `${apiEnv()} is not a regular file.`;
      assert.equal(await toastDescription(app, "Save failed"), sentence);
      await waitForStatus(app, sentence);
      assert.deepEqual(await diffEntries(app), [["NEW_KEY", "•••••••• -> ••••••••", "updated"]]);
    } finally {
      rmSync(apiEnv(), { recursive: true, force: true });
      writeFileSync(apiEnv(), saved);
    }
  });
});
