// Project health on the real app, against a real git repository made here:
// the git badges and banners, the comparison with the example file and its
// "Add missing keys", and the Compare tab's table of keys by file.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { useApp } from "./lib/use-app.mjs";
import { diffEntries, drawn, openTab, tableKeys, waitForStatus } from "./views-steps.mjs";

const ENV = "API_URL=http://localhost:3000\nDEBUG=\n";
const EXAMPLE = "API_URL=\nDEBUG=\nexport SECRET_KEY=change-me\n";

function git(folder, ...args) {
  const run = spawnSync("git", ["-C", folder, "-c", "user.name=Tessary Tests", "-c", "user.email=tests@example.invalid", ...args], {
    encoding: "utf8",
  });
  assert.equal(run.status, 0, `git ${args.join(" ")}: ${run.stderr}`);
}

describe("project health", () => {
  const { app, root } = useApp({
    tree: {
      "web/.env": ENV,
      "web/.env.example": EXAMPLE,
      "web/.env.local": "LOCAL_ONLY=1\n",
    },
    prefix: "tessary-health-",
    // The .env is committed by mistake beside its example; .env.local is
    // neither committed nor ignored.
    setup: (root) => {
      git(join(root, "web"), "init", "-q");
      git(join(root, "web"), "add", ".env", ".env.example");
      git(join(root, "web"), "commit", "-q", "-m", "start");
    },
    ready: (app) => waitForStatus(app, "Loaded .env"),
  });
  const webEnv = () => join(root, "web", ".env");

  /** The badge texts of the env file item named exactly `fileName`. */
  const badgesOf = (fileName) =>
    app.driver.executeScript(
      `const files = document.querySelector('[role="tree"]');
       const item = [...files.querySelectorAll('[role="treeitem"]')].find((b) => b.querySelector('span span span')?.textContent === arguments[0]);
       return [...item.querySelectorAll('span')]
         .filter((span) => span.children.length === 0 && span.textContent.endsWith('by git'))
         .map((span) => span.textContent);`,
      fileName,
    );

  it("marks a committed .env as tracked, an unignored one as not ignored, and the example file not at all", async () => {
    await app.waitFor("the git badges", async () => (await badgesOf(".env")).length === 1);
    assert.deepEqual(await badgesOf(".env"), ["Tracked by git"]);
    assert.deepEqual(await badgesOf(".env.local"), ["Not ignored by git"]);
    assert.deepEqual(await badgesOf(".env.example"), []);
    await app.findText("This file is tracked by git, so its values are in the repository history.");

    // Saves keep no copies beside the file any more, so nothing is said of them.
    assert.equal((await app.queryText("Backups of this file would not be ignored by git.")).length, 0);
  });

  it("compares the .env with its example and adds the missing key as an unsaved edit that Save writes", async () => {
    await app.find("heading", "Compared with .env.example");
    await app.findText("Missing (1): SECRET_KEY");
    app.screenshot("project-health-comparison");

    await (await app.find("button", "Add missing keys")).click();
    await app.findText("All keys match .env.example.");
    assert.deepEqual(await tableKeys(app), ["API_URL", "DEBUG", "SECRET_KEY"]);
    assert.deepEqual(await diffEntries(app), [["SECRET_KEY", "Added: ••••••••", "added"]]);
    await (await app.find("button", "Save")).click();
    await waitForStatus(app, "File saved.");
    assert.equal(readFileSync(webEnv(), "utf8"), `${ENV.trimEnd()}\nexport SECRET_KEY=change-me\n`);
  });

  it("shows the project's keys by file in the Compare tab, values never", async () => {
    await (await app.find("treeitem", /^\.env\.local/)).click();
    await waitForStatus(app, "Loaded .env.local");
    await openTab(app, "Compare");
    const table = await app.waitFor("the Compare table", () =>
      app.driver.executeScript(
        "return [...document.querySelectorAll('table')].find((t) => t.caption?.textContent === arguments[0]);",
        "Keys in the env files of web",
      ),
    );
    const read = () =>
      app.driver.executeScript(
        `const table = arguments[0];
         return {
           columns: [...table.querySelectorAll('thead th')].map((th) => [th.scope, th.textContent]),
           rows: [...table.querySelectorAll('tbody tr')].map((tr) =>
             [tr.querySelector('th[scope=row]').textContent, ...[...tr.querySelectorAll('td')].map((td) => td.textContent)]),
         };`,
        table,
      );
    const expected = {
      columns: [
        ["col", "Key"],
        ["col", ".env"],
        ["col", ".env.example"],
        ["col", ".env.local"],
      ],
      rows: [
        ["API_URL", "set", "empty", "missing"],
        ["DEBUG", "empty", "empty", "missing"],
        ["LOCAL_ONLY", "missing", "missing", "set"],
        ["SECRET_KEY", "set", "set", "missing"],
      ],
    };
    await app.waitFor("the other files read", async () => JSON.stringify(await read()) === JSON.stringify(expected));
    assert.doesNotMatch(await table.getText(), /localhost|change-me/);
    await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'end' });", table);
    await drawn(app); // the scrolled frame on screen
    app.screenshot("project-health-compare-tab");
  });

  // The files the views show are watched beside the open one: a compared
  // file or the example changed by another program is shown as it is now,
  // and only the open file's change asks the user.
  it("follows outside changes of the compared files and the example, and asks only about the open file", async () => {
    writeFileSync(webEnv(), "API_URL=changed\nNEW_ONE=1\n");
    await app.waitFor("the Compare tab to show the new key", async () =>
      app.driver.executeScript(
        "return [...document.querySelectorAll('tbody th[scope=row]')].some((th) => th.textContent === 'NEW_ONE');",
      ),
    );
    assert.deepEqual(await app.queryText(/changed on disk/), []);
    writeFileSync(join(root, "web", ".env.local"), "LOCAL_ONLY=2\n");
    await app.findText(".env.local changed on disk.");
    await (await app.find("button", "Dismiss")).click();

    await (await app.find("treeitem", /^\.env(?!\.)/)).click();
    await waitForStatus(app, "Loaded .env");
    await app.find("heading", "Compared with .env.example");
    writeFileSync(join(root, "web", ".env.example"), "API_URL=\nNEW_ONE=\n");
    await app.findText("All keys match .env.example.");
    assert.deepEqual(await app.queryText(/changed on disk/), []);

    // A copy an interrupted save left, found when the file is read again.
    const copy = join(root, "web", "..env.tmp-20261216000000");
    writeFileSync(copy, "API_URL=half", { mode: 0o600 });
    writeFileSync(webEnv(), "API_URL=outside\nNEW_ONE=1\n");
    await app.findText(".env changed on disk.");
    await (await app.find("button", "Reload")).click();
    await app.findText("1 temporary file left by an interrupted save.");
    await drawn(app);
    app.screenshot("project-health-leftover-copy");
    await (await app.find("button", "Remove them")).click();
    await waitForStatus(app, "Removed 1 temporary file.");
    assert.equal(existsSync(copy), false);
    assert.deepEqual(await app.queryText(/left by an interrupted save/), []);
  });
});
