// Drives the real desktop app through WebKitWebDriver: one driver and one app
// per launch, local storage in a temporary XDG_DATA_HOME, a time bound on
// every session start so a shell that dies early fails the test instead of
// hanging it.
//
//   const app = await launchApp();
//   await app.find("button", "Select folder");
//   await app.restart();          // same storage, fresh process
//   await app.close();

import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Builder } from "selenium-webdriver";

export const REPO = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
export const BINARY = process.env.TESSARY_BINARY ?? join(REPO, "build/tessary");
export const SCREENSHOTS = join(REPO, "screenshots");
const WEBDRIVER = process.env.WEBKIT_WEBDRIVER ?? "WebKitWebDriver";

const SESSION_TIMEOUT_MS = Number(process.env.TESSARY_SESSION_TIMEOUT_MS ?? 30_000);
// How long a step may take to show before the test gives up: generous, since
// the suite shares two cores with the other suites under CTest; it only
// costs time when something is really missing.
const WAIT_MS = 30_000;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

// WebKit's web process sandbox (bubblewrap) needs user namespaces; some
// containers forbid them. Only then, and only for the app under test, is
// the sandbox switched off.
let sandboxProbe;
function sandboxEnvironment() {
  if (sandboxProbe === undefined) {
    const probe = spawnSync(
      "bwrap",
      ["--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev", "--unshare-pid", "--unshare-ipc", "true"],
      { stdio: "ignore", timeout: 10_000 },
    );
    sandboxProbe = probe.status === 0;
  }
  return sandboxProbe ? {} : { WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: "1" };
}

function kill(pid, signal) {
  try {
    process.kill(pid, signal);
    return true;
  } catch {
    return false;
  }
}

// Process groups of the drivers still running. A test run that ends early
// (a failure, a timeout, Ctrl-C) takes them, and the apps under them, along.
const liveGroups = new Set();
process.on("exit", () => {
  for (const group of liveGroups) kill(-group, "SIGKILL");
});
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
  process.once(signal, () => process.exit(130));
}

// The processes of the driver's group other than the driver itself.
function othersInGroup(group) {
  const found = spawnSync("pgrep", ["-g", String(group)], { encoding: "utf8" });
  return found.stdout
    .split("\n")
    .map((line) => Number.parseInt(line, 10))
    .filter((pid) => !Number.isNaN(pid) && pid !== group);
}

async function waitForExit(child, ms) {
  if (child.exitCode !== null || child.signalCode !== null) return true;
  return Promise.race([new Promise((done) => child.once("exit", () => done(true))), sleep(ms).then(() => false)]);
}

/** A temporary folder tree for one test; removed with `remove()`. */
export function tempDir(prefix = "tessary-e2e-") {
  return mkdtempSync(join(tmpdir(), prefix));
}

// Accessible-name lookup inside the page, as a person reads the page: the
// visible elements of a role whose name (aria-label, aria-labelledby, a
// label, or the text) equals the given text or matches the given pattern.
const FIND_SCRIPT = `
const [role, pattern, flags, exact] = arguments;
const implicit = {
  button: 'button, [role=button], input[type=button], input[type=submit]',
  link: 'a[href], [role=link]',
  textbox: 'input:not([type]), input[type=text], input[type=search], input[type=password], textarea, [role=textbox]',
  checkbox: 'input[type=checkbox], [role=checkbox]',
  switch: '[role=switch]',
  tab: '[role=tab]',
  tabpanel: '[role=tabpanel]',
  dialog: 'dialog, [role=dialog], [role=alertdialog]',
  heading: 'h1, h2, h3, h4, h5, h6, [role=heading]',
  combobox: 'select, [role=combobox]',
  option: 'option, [role=option]',
  listitem: 'li, [role=listitem]',
  img: 'img, svg[role=img], [role=img]',
  row: 'tr, [role=row]',
  status: '[role=status], output',
};
const selector = implicit[role] ?? '[role=' + role + ']';
const text = (el) => (el.textContent ?? '').replace(/\\s+/g, ' ').trim();
const nameOf = (el) => {
  const labelledBy = el.getAttribute('aria-labelledby');
  if (labelledBy) return labelledBy.split(/\\s+/).map((id) => text(document.getElementById(id) ?? document.createElement('i'))).join(' ').trim();
  const label = el.getAttribute('aria-label');
  if (label) return label.trim();
  if (el.labels && el.labels.length) return text(el.labels[0]);
  if (el.getAttribute('placeholder')) return el.getAttribute('placeholder');
  return text(el) || (el.getAttribute('title') ?? '');
};
const visible = (el) => el.getClientRects().length > 0 && !el.closest('[aria-hidden=true]');
const matches = (name) => exact ? name === pattern : new RegExp(pattern, flags).test(name);
return [...document.querySelectorAll(selector)].filter((el) => visible(el) && matches(nameOf(el)));
`;

const TEXT_SCRIPT = `
const [pattern, flags, exact] = arguments;
const found = [];
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  const value = node.textContent.replace(/\\s+/g, ' ').trim();
  if (!value) continue;
  const hit = exact ? value === pattern : new RegExp(pattern, flags).test(value);
  const el = node.parentElement;
  if (hit && el.getClientRects().length > 0 && !found.includes(el)) found.push(el);
}
return found;
`;

function patternArgs(name) {
  return name instanceof RegExp ? [name.source, name.flags, false] : [String(name), "", true];
}

export class App {
  /** Options as `launchApp` takes them; the app starts with `start()`. */
  constructor(options = {}) {
    this.driver = null;
    this.log = "";
    this.configure(options);
  }

  /**
   * Sets the launch options anew, before the first start: for an app the
   * tests hold before they know how it is to run (as nobody, say).
   */
  configure(options) {
    this.options = { binary: BINARY, args: ["--automation"], env: {}, ...options };
    this.dataHome = options.dataHome;
    return this;
  }

  /** Starts WebKitWebDriver and the app; rejects within the session bound. */
  async start() {
    this.dataHome ??= tempDir();
    const port = await freePort();
    const env = {
      ...process.env,
      XDG_DATA_HOME: join(this.dataHome, "data"),
      XDG_CACHE_HOME: join(this.dataHome, "cache"),
      XDG_CONFIG_HOME: join(this.dataHome, "config"),
      GDK_BACKEND: "x11",
      NO_AT_BRIDGE: "1",
      ...sandboxEnvironment(),
      ...this.options.env,
    };
    // Its own process group: the app and WebKit's helpers are its children,
    // so one signal to the group ends them all.
    this.webdriver = spawn(WEBDRIVER, [`--port=${port}`], { env, detached: true, stdio: ["ignore", "pipe", "pipe"] });
    liveGroups.add(this.webdriver.pid);
    const keep = (chunk) => {
      this.log = (this.log + chunk.toString()).slice(-32_000);
    };
    this.webdriver.stdout.on("data", keep);
    this.webdriver.stderr.on("data", keep);

    const capabilities = {
      browserName: this.options.browserName ?? "Tessary",
      "webkitgtk:browserOptions": { binary: this.options.binary, args: this.options.args },
    };
    const session = (async () => {
      const url = `http://127.0.0.1:${port}`;
      for (let tries = 0; ; tries++) {
        try {
          const status = await fetch(`${url}/status`);
          if (status.ok) break;
        } catch {
          if (tries > 100) throw new Error("WebKitWebDriver did not start");
          await sleep(50);
        }
      }
      return new Builder().usingServer(url).withCapabilities(capabilities).build();
    })();
    const limit = this.options.sessionTimeoutMs ?? SESSION_TIMEOUT_MS;
    let timer;
    const bound = new Promise((_, fail) => {
      timer = setTimeout(
        () => fail(new Error(`no app session within ${limit} ms\n--- driver and app output:\n${this.log}`)),
        limit,
      );
    });
    try {
      this.driver = await Promise.race([session, bound]);
    } catch (error) {
      session.catch(() => {}); // the late outcome of an abandoned start
      await this.stopProcesses();
      throw error;
    } finally {
      clearTimeout(timer);
    }
    return this;
  }

  /** Ends the session (which closes the window and the app), then the driver. */
  async close({ keepData = false } = {}) {
    if (this.driver) {
      await Promise.race([this.driver.quit().catch(() => {}), sleep(10_000)]);
      this.driver = null;
    }
    await this.stopProcesses();
    // An app that never started has no data home.
    if (!keepData && !this.options.keepData && this.dataHome) rmSync(this.dataHome, { recursive: true, force: true });
  }

  /** The same app again, on the same storage, as a person restarting it. */
  async restart() {
    await this.close({ keepData: true });
    return this.start();
  }

  async stopProcesses() {
    const child = this.webdriver;
    if (!child) return;
    this.webdriver = null;
    // The app exits by itself when its session ends, and WebKit's helpers
    // after it (the network process writes local storage out as it ends):
    // give them a moment, so what the page stored is on disk for the next
    // start, before the group is told to stop.
    const app = this.appPid(child.pid);
    for (let i = 0; app && i < 50 && kill(app, 0); i++) await sleep(100);
    for (let i = 0; i < 50 && othersInGroup(child.pid).length > 0; i++) await sleep(100);
    kill(-child.pid, "SIGTERM");
    if (!(await waitForExit(child, 5_000))) kill(-child.pid, "SIGKILL");
    await waitForExit(child, 5_000);
    liveGroups.delete(child.pid);
  }

  /** The app's process id (the driver's child), or null. */
  appPid(driverPid = this.webdriver?.pid) {
    if (!driverPid) return null;
    const found = spawnSync("pgrep", ["-P", String(driverPid)], { encoding: "utf8" });
    const pid = Number.parseInt(found.stdout, 10);
    return Number.isNaN(pid) ? null : pid;
  }

  /** Polls `probe` until it returns a truthy value; that value. */
  async waitFor(what, probe, ms = WAIT_MS) {
    const until = Date.now() + ms;
    let last;
    for (;;) {
      try {
        const value = await probe();
        if (value) return value;
      } catch (error) {
        last = error;
      }
      if (Date.now() > until) {
        throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ""}\n  ${await this.describePage()}`);
      }
      await sleep(100);
    }
  }

  /** What the page shows, for a failure's message: its address, remembered folder and text. */
  async describePage() {
    try {
      return await this.driver.executeScript(
        `return "page " + location.href + ", remembered folder " + localStorage.getItem("tessary:lastRoot") +
           ", text: " + (document.body ? document.body.innerText : "").replace(/\\s+/g, " ").slice(0, 400);`,
      );
    } catch (error) {
      return `the page could not be read: ${error.message}`;
    }
  }

  /** Visible elements of `role` named `name` (text or RegExp), right now. */
  async query(role, name) {
    return this.driver.executeScript(FIND_SCRIPT, role, ...patternArgs(name));
  }

  /** Waits for the first visible element of `role` named `name`. */
  async find(role, name, ms) {
    return this.waitFor(`${role} "${name}"`, async () => (await this.query(role, name))[0], ms);
  }

  /** Visible elements whose own text equals `text` (or matches a RegExp). */
  async queryText(text) {
    return this.driver.executeScript(TEXT_SCRIPT, ...patternArgs(text));
  }

  async findText(text, ms) {
    return this.waitFor(`text "${text}"`, async () => (await this.queryText(text))[0], ms);
  }

  /** Sends one bridge message from the page: {ok, value} as the page saw it. */
  async invoke(message) {
    return this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__TESSARY_BRIDGE__.invoke(arguments[0]).then(
         (value) => done({ ok: true, value }), (value) => done({ ok: false, value }));`,
      message,
    );
  }

  async getStorage(key) {
    return this.driver.executeScript("return localStorage.getItem(arguments[0]);", key);
  }

  /** Writes local storage; `null` removes the key. Seen by the next start. */
  async setStorage(entries) {
    await this.driver.executeScript(
      `for (const [key, value] of Object.entries(arguments[0])) {
         if (value === null) localStorage.removeItem(key); else localStorage.setItem(key, value);
       }`,
      entries,
    );
  }

  /** Saves the whole X screen as screenshots/<name>.png (kept out of git). */
  screenshot(name) {
    mkdirSync(SCREENSHOTS, { recursive: true });
    const file = join(SCREENSHOTS, `${name}.png`);
    const shot = spawnSync("import", ["-window", "root", file], { stdio: "ignore", timeout: 15_000 });
    if (shot.status !== 0) throw new Error(`screenshot failed (import exited ${shot.status})`);
    return file;
  }
}

/**
 * Launches the app under automation. Options: `dataHome` (a folder holding
 * data/, cache/ and config/; a fresh temporary one by default), `args`
 * (default ["--automation"]), `env` (extra variables), `keepData`,
 * `sessionTimeoutMs` (default 30 s, or $TESSARY_SESSION_TIMEOUT_MS);
 * `binary` and `browserName` drive another WebKitGTK browser instead.
 */
export async function launchApp(options = {}) {
  return new App(options).start();
}

/** Runs xdotool; its output, trimmed. Throws when it fails or hangs. */
export function xdotool(...args) {
  const run = spawnSync("xdotool", args, { encoding: "utf8", timeout: 15_000 });
  if (run.status !== 0) throw new Error(`xdotool ${args.join(" ")} failed: ${run.stderr || run.error || run.status}`);
  return run.stdout.trim();
}

/** The named X properties of a window, as xprop prints them. */
export function xprop(window, ...properties) {
  const run = spawnSync("xprop", ["-id", window, ...properties], { encoding: "utf8", timeout: 15_000 });
  if (run.status !== 0) throw new Error(`xprop failed: ${run.stderr || run.error || run.status}`);
  return run.stdout;
}
