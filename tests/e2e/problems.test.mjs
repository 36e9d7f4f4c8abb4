// Problems of the open file on the real app: a file with one problem of each
// kind shows them in the Problems tab, with markers in the raw editor and the
// file list; fixes applied and saved leave a file without them, which Node's
// own loader then reads as every other loader does.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { parse } from "dotenv";
import { useApp } from "./lib/use-app.mjs";
import { dismissToasts, openTab, toastDescription, waitForStatus } from "./views-steps.mjs";

const ENV = ["COLOR=foo#bar", "URL=http://${HOST}/x", "A=1", "A=2", "RUN=$(whoami)", "LEFT", "lower=1", ""].join("\n");
const TOKEN = "ghp_aB3dE5gH7jK9mN1pQ3sT5vW7yZ9bC1dE3fG5";

/** The entries of the Problems tab, as their text. */
async function entries(app) {
  return app.driver.executeScript(
    "return [...document.querySelectorAll('[role=tabpanel]:not([hidden]) li')].map((item) => item.querySelector('button').textContent);",
  );
}

describe("problems found and fixed in place", () => {
  const { app, root } = useApp({
    tree: {
      "svc/.env": ENV,
      "svc/.env.example": `GITHUB_TOKEN=${TOKEN}\n`,
      "svc/package.json": "{}\n",
    },
    prefix: "tessary-problems-",
    ready: (app) => waitForStatus(app, "Loaded .env"),
  });
  const envPath = () => join(root, "svc", ".env");

  it("lists each problem on its line, errors first, style folded, and marks the file and the raw editor", async () => {
    await openTab(app, /^Problems \(\d+\)$/);
    const tab = await app.find("tab", /^Problems/);
    assert.equal(await tab.getText(), "Problems (4)");
    // The project reads its files as plain Node does, which expands nothing:
    // URL's ${HOST} is text there, so no reference is missing.
    assert.deepEqual(await entries(app), [
      'Line 6: Go (godotenv) does not load this file: a line without "="',
      "Line 1: Loaders read COLOR differently: Python (python-dotenv) and Docker Compose read another value.",
      "Line 3: A is set 2 times; the last one (line 4) is used.",
      "Line 5: RUN holds $(…): the shell and some loaders run it as a command.",
      // Style, folded away (still in the page).
      "Line 7: lower has lower-case letters.",
    ]);
    await app.find("img", "4 problems");
    app.screenshot("problems-tab");

    await (await app.find("button", /^Line 5:/)).click();
    await app.waitFor("the raw tab at line 5", () =>
      app.driver.executeScript("return document.querySelector('.cm-activeLine')?.textContent.startsWith('RUN=');"),
    );
    const markers = await app.driver.executeScript("return document.querySelectorAll('.cm-lint-marker').length;");
    assert.ok(markers >= 4, `gutter markers: ${markers}`);
  });

  it("fixes as edits; saved, the file has those problems no more", async () => {
    await openTab(app, /^Problems/);
    // One fix at a time: the list is drawn again after each.
    await (await app.find("button", "Quote value")).click();
    await app.find("tab", "Problems (3)");
    await (await app.find("button", "Keep the last one")).click();
    await app.find("tab", "Problems (2)");
    await (await app.find("button", "Add \"=\"")).click();
    await app.find("tab", "Problems (1)");
    await (await app.find("button", "Save")).click();
    await toastDescription(app, "File saved");
    const saved = readFileSync(envPath(), "utf8");
    assert.equal(saved, ['COLOR="foo#bar"', "URL=http://${HOST}/x", "A=2", "RUN=$(whoami)", "LEFT=", "lower=1", ""].join("\n"));
    assert.equal(parse(saved).COLOR, "foo#bar");
  });

  it("says that a credential in the example file is shared, and replaces it with a placeholder", async () => {
    await (await app.find("treeitem", /^\.env\.example/)).click();
    await waitForStatus(app, "Loaded .env.example");
    await openTab(app, /^Problems/);
    assert.deepEqual(await entries(app), [
      "Line 1: GITHUB_TOKEN looks like a real GitHub token. Example files are shared; put a placeholder here.",
    ]);
    await (await app.find("button", "Replace with a placeholder")).click();
    await app.findText("No problems found.");
    // The toast of the save before may still be on screen.
    await dismissToasts(app);
    await (await app.find("button", "Save")).click();
    await toastDescription(app, "File saved");
    assert.equal(readFileSync(join(root, "svc", ".env.example"), "utf8"), "GITHUB_TOKEN=replace-with-github-token\n");
  });
});
