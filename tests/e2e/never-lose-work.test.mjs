// Unsaved edits on the real app: the question before another file replaces
// them, the banner when another program changes the open file, the conflict
// question when a save would overwrite such a change, a CRLF file kept CRLF,
// and the table's undo and redo keys, all against real files in a temporary
// folder.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { Key } from "selenium-webdriver";
import { useApp } from "./lib/use-app.mjs";
import { drawn, press, retype, waitForStatus } from "./views-steps.mjs";

const API_ENV = "# api\nDB_HOST=localhost\nDB_PASS=hunter2\n";
const CRLF_ENV = "# crlf\r\nA=1\r\nB=2\r\n";

// The items of the env file list: ".env" and ".env.local" of the open project.
const ENV_ITEM = /^\.env(?!\.)/;
const LOCAL_ITEM = /^\.env\.local/;

describe("never losing work", () => {
  const { app, root } = useApp({
    tree: {
      "api/.env": API_ENV,
      "api/.env.local": "LOCAL=1\n",
      "crlf/.env": CRLF_ENV,
    },
    prefix: "tessary-lose-",
    ready: async (app) => {
      await waitForStatus(app, "Loaded .env");
      await (await app.find("switch", "Show values")).click();
    },
  });
  const apiEnv = () => join(root, "api", ".env");

  const valueOf = async (key) => (await app.find("textbox", `Value of ${key}`)).getAttribute("value");
  const question = (title) => app.find("alertdialog", title);
  const noQuestion = () =>
    app.waitFor("no question", async () => (await app.query("alertdialog", /./)).length === 0);
  async function answer(title, button) {
    await question(title);
    const [choice] = await app.driver.executeScript(
      `return [...document.querySelectorAll('[role=alertdialog] button')].filter((b) => b.textContent === arguments[0]);`,
      button,
    );
    await choice.click();
  }
  async function openItem(pattern) {
    await (await app.find("treeitem", pattern)).click();
  }

  it("asks before another file replaces unsaved edits: Cancel keeps them, Discard opens the other file", async () => {
    await retype(await app.find("textbox", "Value of DB_HOST"), "db.internal");
    await app.find("img", "Unsaved changes");
    await openItem(LOCAL_ITEM);
    const dialog = await question("Discard unsaved changes?");
    assert.equal(
      await app.driver.executeScript("return document.activeElement.textContent;"),
      "Cancel",
      "Cancel has the focus",
    );
    assert.match(await dialog.getText(), /Your changes to \.env have not been saved\./);
    app.screenshot("never-lose-work-discard-question");
    await answer("Discard unsaved changes?", "Cancel");
    await noQuestion();
    assert.equal(await valueOf("DB_HOST"), "db.internal");

    await openItem(LOCAL_ITEM);
    await answer("Discard unsaved changes?", "Discard");
    await waitForStatus(app, "Loaded .env.local");
    assert.equal(await valueOf("LOCAL"), "1");
    assert.equal(readFileSync(apiEnv(), "utf8"), API_ENV);
    assert.equal((await app.query("img", "Unsaved changes")).length, 0);
  });

  it("shows a banner when another program changes the open file; Reload asks first and then reads it", async (t) => {
    await openItem(ENV_ITEM);
    await waitForStatus(app, "Loaded .env");
    await retype(await app.find("textbox", "Value of DB_HOST"), "mine");
    // The host answers file commands in the order sent: once this read is
    // answered, the page's request to watch the file it opened is in place.
    assert.equal((await app.invoke({ cmd: "read_env_file", path: apiEnv() })).ok, true);
    const changed = Date.now();
    writeFileSync(apiEnv(), "# api\nDB_HOST=from.outside\n");
    await app.findText(".env changed on disk.");
    t.diagnostic(`banner shown ${Date.now() - changed} ms after the write (polled every 100 ms)`);
    app.screenshot("never-lose-work-changed-on-disk");

    await (await app.find("button", "Reload")).click();
    await answer("Discard unsaved changes?", "Discard");
    await app.waitFor("the file read again", async () => (await valueOf("DB_HOST")) === "from.outside");
    assert.equal((await app.queryText(".env changed on disk.")).length, 0);
  });

  it("a save after another program changed the file asks: Reload shows the disk, Overwrite writes the edits", async () => {
    await retype(await app.find("textbox", "Value of DB_HOST"), "edit-1");
    writeFileSync(apiEnv(), "# api\nDB_HOST=outside-1\n");
    await (await app.find("button", "Save")).click();
    const dialog = await question("File changed on disk");
    assert.match(await dialog.getText(), /\.env was changed by another program after you opened it\./);
    await answer("File changed on disk", "Reload");
    await app.waitFor("the disk content", async () => (await valueOf("DB_HOST")) === "outside-1");
    assert.equal(readFileSync(apiEnv(), "utf8"), "# api\nDB_HOST=outside-1\n");

    await retype(await app.find("textbox", "Value of DB_HOST"), "edit-2");
    writeFileSync(apiEnv(), "# api\nDB_HOST=outside-2\n");
    await (await app.find("button", "Save")).click();
    await answer("File changed on disk", "Overwrite");
    await waitForStatus(app, "File saved.");
    assert.equal(readFileSync(apiEnv(), "utf8"), "# api\nDB_HOST=edit-2\n");
    assert.equal((await app.query("img", "Unsaved changes")).length, 0);
  });

  it("a CRLF file saved after one edit is CRLF throughout", async () => {
    await (await app.find("treeitem", /^crlf/)).click();
    await waitForStatus(app, "Loaded .env");
    await app.waitFor("the CRLF file", async () => (await valueOf("A")) === "1");
    await retype(await app.find("textbox", "Value of B"), "22");
    await (await app.find("button", "Save")).click();
    await waitForStatus(app, "File saved.");
    const saved = readFileSync(join(root, "crlf", ".env"), "utf8");
    assert.equal(saved, "# crlf\r\nA=1\r\nB=22\r\n");
  });

  it("in the table, Ctrl+Z takes an edit back and Ctrl+Shift+Z or Ctrl+Y brings it again, also after a save", async () => {
    const value = await app.find("textbox", "Value of B");
    // One key typed over the value: one step, however slow the machine.
    await retype(value, "3");
    await app.waitFor("the edit", async () => (await valueOf("B")) === "3");
    // Out of the field (its own undo applies inside it), the keys go to the table.
    await app.driver.executeScript("document.activeElement.blur();");
    await drawn(app);
    await press(app, Key.CONTROL, "z");
    await app.waitFor("the edit taken back", async () => (await valueOf("B")) === "22");
    assert.equal((await app.query("img", "Unsaved changes")).length, 0);

    await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys("z").keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await app.waitFor("the edit made again", async () => (await valueOf("B")) === "3");
    await (await app.find("button", "Save")).click();
    // The status line still says "File saved." of the save before: the file tells.
    await app.waitFor("the save", async () => readFileSync(join(root, "crlf", ".env"), "utf8") === "# crlf\r\nA=1\r\nB=3\r\n");
    await app.waitFor("no unsaved changes", async () => (await app.query("img", "Unsaved changes")).length === 0);

    await app.driver.executeScript("document.activeElement.blur();");
    await press(app, Key.CONTROL, "z");
    await app.waitFor("the saved edit taken back", async () => (await valueOf("B")) === "22");
    await press(app, Key.CONTROL, "y");
    await app.waitFor("and made again", async () => (await valueOf("B")) === "3");
  });
});
