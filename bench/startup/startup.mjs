// Start-up time and memory of the desktop app (see ./run).
//
// Start-up: from the app's exec (its start time in /proc) to the moment the
// restored folder's first file is shown: drawn into the page (the page's
// "tessary-page:file-shown" mark). Also given: when the page received that
// file (the bridge's "tessary-bridge:read_env_file" mark) and its first
// paint. Folder: two projects, the first file holding 1,000 variables.
// Memory: the proportional set size (PSS) of the whole process tree (app, web
// process, network process, sandbox helpers) 3 s after that file is open.
// Peer: a bare WebKitGTK view loading about:blank, measured the same way in
// the same run; and the same view with its web process confined as the
// app's is (the sandbox costs a launch of its own), for reference. Median of
// 5 runs after one warm-up run each.
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, readdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { App, BINARY, tempDir } from "../../tests/e2e/lib/app.mjs";
import { envBody, writeTree } from "../../tests/e2e/lib/fixtures.mjs";

const RUNS = 5;
const SETTLE_MS = 3_000;
const TICKS = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Wall-clock time at which `pid` was exec'd (to the clock tick).
function execTime(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const started = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]) / TICKS;
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return Date.now() - (uptime - started) * 1000;
}

function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [];
  for (const queue = [root]; queue.length; ) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

// Memory in MB of every process under `root` (inclusive): PSS, by process
// name, and the private dirty pages (heaps, JIT code, written data). PSS
// splits a shared library's pages among every process mapping it, so it drops
// by a third while other WebKit programs run on the machine; private dirty
// memory does not, which makes it the steady figure for comparing settings.
function memory(root) {
  const byName = {};
  let total = 0;
  let dirty = 0;
  for (const pid of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(rollup)[1]) / 1024;
      const name = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      byName[name] = (byName[name] ?? 0) + field("Pss");
      total += field("Pss");
      dirty += field("Private_Dirty");
    } catch {
      // gone meanwhile, or a kernel thread
    }
  }
  return { total, dirty, byName };
}

async function measureApp(dataHome) {
  const app = new App({ binary: BINARY, args: ["--automation"], env: {}, dataHome, keepData: true });
  await app.start();
  try {
    const pid = app.appPid();
    const exec = execTime(pid);
    await app.find("textbox", "Value of KEY_0001", 30_000);
    // Wall-clock times of the page's marks (its time origin plus the mark).
    const marks = await app.driver.executeScript(`
      const at = (entry) => entry ? performance.timeOrigin + entry.startTime : null;
      return {
        received: at(performance.getEntriesByName("tessary-bridge:read_env_file")[0]),
        shown: at(performance.getEntriesByName("tessary-page:file-shown")[0]),
        painted: at(performance.getEntriesByName("first-contentful-paint")[0]),
      };`);
    if (marks.received === null || marks.shown === null) throw new Error("the page never showed the file");
    await sleep(SETTLE_MS);
    return {
      startup: marks.shown - exec,
      received: marks.received - exec,
      painted: marks.painted === null ? null : marks.painted - exec,
      memory: memory(pid),
    };
  } finally {
    await app.close({ keepData: true });
  }
}

async function measurePeer(dataHome, sandboxed = false) {
  const env = {
    ...process.env,
    ...(sandboxed ? { BARE_VIEW_SANDBOX: "1" } : {}),
    XDG_DATA_HOME: join(dataHome, "data"),
    XDG_CACHE_HOME: join(dataHome, "cache"),
    NO_AT_BRIDGE: "1",
  };
  const peer = spawn(process.env.BARE_VIEW, [], { env, stdio: ["ignore", "pipe", "ignore"] });
  try {
    const loaded = await new Promise((done, fail) => {
      peer.stdout.on("data", (chunk) => chunk.toString().includes("loaded") && done(Date.now()));
      peer.on("exit", (code) => fail(new Error(`bare view exited with ${code}`)));
      setTimeout(() => fail(new Error("bare view did not load about:blank")), 30_000);
    });
    const startup = loaded - execTime(peer.pid);
    await sleep(SETTLE_MS);
    return { startup, memory: memory(peer.pid) };
  } finally {
    peer.kill("SIGTERM");
    await new Promise((done) => (peer.exitCode !== null ? done() : peer.once("exit", done)));
  }
}

async function series(label, measure) {
  const dataHome = tempDir();
  const seed = label === "app" ? await prepareApp(dataHome) : null;
  try {
    await measure(dataHome); // warm-up: caches, fonts, storage
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await measure(dataHome));
    return runs;
  } finally {
    rmSync(dataHome, { recursive: true, force: true });
    if (seed) rmSync(seed, { recursive: true, force: true });
  }
}

// Remembers a folder whose first file holds 1,000 variables.
async function prepareApp(dataHome) {
  const projects = writeTree(tempDir(), {
    "api/.env": envBody(1000),
    "api/.env.local": envBody(10),
    "web/.env": envBody(20),
  });
  const app = new App({ binary: BINARY, args: ["--automation"], env: {}, dataHome, keepData: true });
  await app.start();
  await app.setStorage({ "tessary:lastRoot": projects });
  await app.close({ keepData: true });
  return projects;
}

function describe(runs) {
  const startup = median(runs.map((run) => run.startup));
  const memory = runs.map((run) => run.memory).sort((a, b) => a.total - b.total)[Math.floor(runs.length / 2)];
  const parts = Object.entries(memory.byName)
    .sort((a, b) => b[1] - a[1])
    .map(([name, mb]) => `${name} ${mb.toFixed(1)}`)
    .join(", ");
  const medianOf = (key) => {
    const values = runs.map((run) => run[key]).filter((value) => typeof value === "number");
    return values.length ? median(values) : null;
  };
  return {
    startup,
    received: medianOf("received"),
    painted: medianOf("painted"),
    memory: memory.total,
    dirty: median(runs.map((run) => run.memory.dirty)),
    parts,
    all: runs.map((run) => Math.round(run.startup)).join(" "),
  };
}

const app = describe(await series("app", measureApp));
const peer = describe(await series("peer", measurePeer));
// Where user namespaces are forbidden the sandbox cannot start (the app then
// runs without it too): no sandboxed figure.
const confined = await series("peer", (dataHome) => measurePeer(dataHome, true)).then(describe, () => null);
const ms = (value) => (value === null ? "-" : `${value.toFixed(0)} ms`);

console.log(`start-up, exec to the restored folder's first file (1,000 variables) shown, median of ${RUNS}:`);
console.log(`  app        ${ms(app.startup)}   (runs: ${app.all} ms; goal < 500 ms)`);
console.log(`             received by the page at ${ms(app.received)}, first paint at ${ms(app.painted)}`);
console.log(`  bare view  ${ms(peer.startup)}   (exec to about:blank loaded; runs: ${peer.all} ms)`);
if (confined) {
  console.log(`  bare view with its web process sandboxed as the app's: ${ms(confined.startup)}   (runs: ${confined.all} ms)`);
}
console.log(`  ratio app / bare view: ${(app.startup / peer.startup).toFixed(2)}   (file received: ${(app.received / peer.startup).toFixed(2)}` +
  (confined ? `; against the sandboxed view: ${(app.startup / confined.startup).toFixed(2)})` : ")"));
console.log(`memory, PSS of the process tree ${SETTLE_MS / 1000} s after the file opened (median run):`);
console.log(`  app        ${app.memory.toFixed(1)} MB   (${app.parts}; goal < 200 MB)`);
console.log(`  bare view  ${peer.memory.toFixed(1)} MB   (${peer.parts})`);
console.log(`  ratio app / bare view: ${(app.memory / peer.memory).toFixed(2)}`);
console.log(`  private dirty memory: app ${app.dirty.toFixed(1)} MB, bare view ${peer.dirty.toFixed(1)} MB`);
