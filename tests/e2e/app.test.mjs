// The desktop app end to end: the page served from memory, its bridge to the
// core, start-up restore from local storage, the native folder picker.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { launchApp, tempDir, xdotool, xprop } from "./lib/app.mjs";
import { envBody, writeTree } from "./lib/fixtures.mjs";
import { useApp } from "./lib/use-app.mjs";
import { toastDescription } from "./views-steps.mjs";

describe("a fresh start", () => {
  const { app } = useApp();

  it("shows the empty state of the embedded page", async () => {
    assert.equal(await app.driver.getCurrentUrl(), "tessary://localhost/index.html");
    assert.equal(await app.driver.getTitle(), "Tessary");
    await app.find("heading", "Tessary");
    await app.find("button", "Choose folder");
    assert.equal(await app.getStorage("tessary:lastRoot"), null);
  });

  it("shows the one main window with its title, size and icon", () => {
    const window = xdotool("search", "--onlyvisible", "--name", "^Tessary$").split("\n");
    assert.equal(window.length, 1);
    assert.match(xdotool("getwindowgeometry", window[0]), /Geometry: 1200x800/);
    const properties = xprop(window[0], "WM_CLASS", "WM_WINDOW_ROLE", "_NET_WM_ICON");
    assert.match(properties, /WM_CLASS\(STRING\) = "tessary", "Tessary"/);
    assert.match(properties, /WM_WINDOW_ROLE\(STRING\) = "main"/);
    assert.match(properties, /Icon \(128 x 128\)/);
  });

  it("writes its text in the first installed family of its typeface, which the app names to the page", async () => {
    const installed = (family) => spawnSync("fc-list", [family], { encoding: "utf8" }).stdout.trim() !== "";
    const [fontSans, bodyFont] = await app.driver.executeScript(
      "return [getComputedStyle(document.documentElement).getPropertyValue('--font-sans').trim(), getComputedStyle(document.body).fontFamily];",
    );
    const chosen = ["Space Grotesk", "Sora"].find(installed);
    if (chosen) {
      assert.equal(fontSans, `"${chosen}", sans-serif`);
    } else {
      // The desktop's interface typeface, by its name.
      assert.match(fontSans, /^(system-ui|"[^"]+"), sans-serif$/);
      assert.doesNotMatch(fontSans, /Segoe|Sora|Grotesk/);
    }
    const unquoted = (family) => family.replaceAll(/["']/g, "");
    assert.equal(unquoted(bodyFont), unquoted(fontSans));
  });

  it("answers every bridge call once, with the core's own success and failure values", async () => {
    const cases = [
      [{ cmd: "Cancel_Scan" }, { ok: false, value: "command Cancel_Scan not found" }],
      [{ cmd: "cancel_scan ", extra: 1 }, { ok: false, value: "command cancel_scan  not found" }],
      [{ cmd: "cancel_scan", extra: 1 }, { ok: true, value: null }],
      [
        { cmd: "read_env_file" },
        {
          ok: false,
          value: "invalid args `path` for command `read_env_file`: command read_env_file missing required key path",
        },
      ],
      [{ cmd: "read_env_file", path: "/etc/hostname" }, { ok: false, value: { type: "InvalidRootPath" } }],
    ];
    for (const [message, expected] of cases) {
      assert.deepEqual(await app.invoke(message), expected, JSON.stringify(message));
    }
  });

  it("keeps the native handlers out of the page's reach and the page on its own origin", async () => {
    const probe = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const result = { webkit: typeof window.webkit };
      try { window.__TESSARY_BRIDGE__ = null; } catch { /* read-only */ }
      result.bridge = typeof window.__TESSARY_BRIDGE__?.invoke;
      // Inline script is refused by the content-security policy.
      const inline = document.createElement("script");
      inline.textContent = "window.__inlineRan = true;";
      document.head.append(inline);
      result.opened = window.open("about:blank") === null;
      location.href = "about:blank";
      setTimeout(() => { result.inline = window.__inlineRan === true; done(result); }, 300);
    `);
    assert.deepEqual(probe, { webkit: "undefined", bridge: "function", opened: true, inline: false });
    await new Promise((done) => setTimeout(done, 500));
    assert.equal(await app.driver.getCurrentUrl(), "tessary://localhost/index.html");
    assert.equal((await app.driver.getAllWindowHandles()).length, 1);
  });

  it("opens the folder picker and, dismissed with Escape, changes nothing", async () => {
    await (await app.find("button", "Choose folder")).click();
    const picker = xdotool("search", "--sync", "--onlyvisible", "--name", "^Select folder$").split("\n")[0];
    xdotool("windowfocus", "--sync", picker);
    xdotool("key", "--clearmodifiers", "Escape");
    await app.waitFor("the picker to close", () => {
      try {
        xdotool("search", "--onlyvisible", "--name", "^Select folder$");
        return false;
      } catch {
        return true; // xdotool fails when no window matches
      }
    });
    await app.find("button", "Choose folder");
    assert.equal(await app.getStorage("tessary:lastRoot"), null);
    assert.deepEqual(await app.queryText("Folder selected"), []);
  });

  it("hands the picked folder to the page, which remembers and scans it", async () => {
    // Env files only, no subfolder the picker could select instead.
    const root = writeTree(tempDir(), { ".env": "PICKED=1\n", ".env.local": "LOCAL=1\n" });
    try {
      await (await app.find("button", "Choose folder")).click();
      const picker = xdotool("search", "--sync", "--onlyvisible", "--name", "^Select folder$").split("\n")[0];
      xdotool("windowfocus", "--sync", picker);
      xdotool("key", "--clearmodifiers", "ctrl+l");
      xdotool("type", "--delay", "20", root);
      xdotool("key", "--clearmodifiers", "Return");
      await app.findText("Folder selected");
      await app.find("textbox", "Value of PICKED");
      assert.equal(await app.getStorage("tessary:lastRoot"), root);
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  });
});

describe("start-up restore", () => {
  // Not remembered yet: each test seeds the folder it restarts with.
  const { app, root: projects } = useApp({
    tree: {
      "alpha/.env": envBody(3),
      "alpha/.env.local": "LOCAL=1\n",
      "beta/.env.production": "URL=https://example.test\n",
    },
    restore: false,
  });

  it("scans the remembered folder after a restart and opens its first file", async () => {
    await app.setStorage({ "tessary:lastRoot": projects });
    await app.restart();
    assert.equal(await app.getStorage("tessary:lastRoot"), projects);
    await app.findText(projects);
    await app.findText(".env.local");
    await app.findText("Loaded .env");
    await app.find("textbox", "Value of KEY_0001");
    app.screenshot("restored-file-open");
  });

  it("says that a remembered folder that was deleted no longer exists, and offers the folder button", async () => {
    const gone = join(projects, "deleted");
    await app.setStorage({ "tessary:lastRoot": gone });
    await app.restart();
    const sentence = `The folder ${gone} no longer exists. Choose another folder.`;
    await app.findText(sentence);
    assert.equal(await toastDescription(app, "Scan failed"), sentence);
    await app.find("button", "Select folder");
    app.screenshot("remembered-folder-gone");
  });
});

describe("a shell that cannot run", () => {
  it("fails the session start within its bound instead of hanging", async () => {
    const started = Date.now();
    await assert.rejects(
      launchApp({ args: ["--automation", "--no-such-switch"], sessionTimeoutMs: 5_000 }),
      /no app session within 5000 ms[\s\S]*unknown argument '--no-such-switch'/,
    );
    assert.ok(Date.now() - started < 20_000);
  });

  it("fails the calls of a session whose app died, and still closes", async () => {
    const app = await launchApp();
    process.kill(app.appPid(), "SIGKILL");
    const bound = (ms) => new Promise((_, fail) => setTimeout(() => fail(new Error(`still waiting after ${ms} ms`)), ms));
    await assert.rejects(Promise.race([app.driver.getTitle(), bound(20_000)]), (error) => !/still waiting/.test(error.message));
    await Promise.race([app.close(), bound(30_000)]);
  });

  it("refuses automation without the switch", async () => {
    await assert.rejects(launchApp({ args: [], sessionTimeoutMs: 20_000 }), /Failed to match capabilities/);
  });
});

