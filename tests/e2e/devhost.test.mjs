// The page the devhost serves, in a browser (WebKit's MiniBrowser, driven as
// the app is): with no native bridge there, the page's host layer talks
// HTTP, POST /invoke and GET /events with the token of the address's
// fragment as a Bearer header, and asks for a path in place of the folder
// picker. A person's whole round: scan, read, save, and an outside change.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { describe, it } from "node:test";
import { until } from "selenium-webdriver";
import { BINARY } from "./lib/app.mjs";
import { useApp } from "./lib/use-app.mjs";
import { retype, waitForStatus } from "./views-steps.mjs";

const DEVHOST = process.env.TESSARY_DEVHOST ?? join(dirname(BINARY), "tessary-devhost");

// WebKitGTK's own small browser, which its library package ships.
function miniBrowser() {
  if (process.env.TESSARY_BROWSER) return process.env.TESSARY_BROWSER;
  for (const lib of ["/usr/lib", ...readdirSync("/usr/lib").map((name) => join("/usr/lib", name))]) {
    const candidate = join(lib, "webkit2gtk-4.1", "MiniBrowser");
    if (existsSync(candidate)) return candidate;
  }
  return null;
}

// Starts the devhost; resolves with the process and the address it prints.
function startDevhost() {
  const host = spawn(DEVHOST, ["--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  return new Promise((done, fail) => {
    host.stdout.on("data", (chunk) => {
      output += chunk;
      const line = /^listening on (\S+)\n/m.exec(output);
      if (line) done({ host, url: line[1] });
    });
    host.stderr.on("data", (chunk) => (output += chunk));
    host.once("exit", (code) => fail(new Error(`the devhost ended (${code}) before listening:\n${output}`)));
  });
}

describe("the devhost's page in a browser", () => {
  let browser;
  let devhost;
  // Not restored: the test opens the devhost's page and types the folder in place of the picker.
  const { app, root } = useApp({
    tree: { "api/.env": "# api\nDB_HOST=localhost\n" },
    prefix: "tessary-devhost-",
    restore: false,
    setup: async () => {
      browser = miniBrowser();
      assert.ok(browser, "MiniBrowser (libwebkit2gtk-4.1-0) is installed");
      devhost = await startDevhost();
    },
    launch: () => ({ binary: browser, browserName: "MiniBrowser", args: ["--automation"] }),
    teardown: async () => {
      if (devhost && devhost.host.exitCode === null) {
        const ended = new Promise((done) => devhost.host.once("exit", done));
        devhost.host.kill("SIGTERM");
        await ended;
      }
    },
  });
  const env = () => join(root, "api", ".env");

  it("scans the folder typed in place of the picker, reads and saves a file, and hears of an outside change", async () => {
    assert.match(devhost.url, /^http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]{32}$/);
    await app.driver.get(devhost.url);
    await (await app.find("button", "Choose folder")).click();
    const question = await app.driver.wait(until.alertIsPresent(), 30_000);
    assert.equal(await question.getText(), "Folder to scan");
    await question.sendKeys(root);
    await question.accept();
    await waitForStatus(app, "Loaded .env");

    await (await app.find("switch", "Show values")).click();
    await retype(await app.find("textbox", "Value of DB_HOST"), "db.internal");
    await (await app.find("button", "Save")).click();
    await app.waitFor("the save on disk", () => readFileSync(env(), "utf8") === "# api\nDB_HOST=db.internal\n");

    writeFileSync(env(), "# api\nDB_HOST=from.outside\n");
    await app.findText(".env changed on disk.");

    // The token went as a header only: the page holds no cookie of it.
    assert.equal(await app.driver.executeScript("return document.cookie;"), "");
  });
});
