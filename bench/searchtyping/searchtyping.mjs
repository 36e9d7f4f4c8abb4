// Keystroke latency in "Search all files", in the real app (see ./run).
//
// Each keystroke is a real key event sent through WebKitWebDriver into the
// dialog's "Key or value" field once the index holds every file, timed by
// the typing bench's probe (../typing/probe.mjs). The keystrokes type a
// query and erase it again, so most of them redraw a full page of results
// (a one-letter query matches every file). Floor: the same keystrokes into a bare text field
// (no page code attached) laid over the same page.
import { rmSync } from "node:fs";
import { createRequire } from "node:module";
import { loadavg } from "node:os";
import { launchApp, tempDir } from "../../tests/e2e/lib/app.mjs";
import { writeTree } from "../../tests/e2e/lib/fixtures.mjs";
import { keystrokeProbe } from "../typing/probe.mjs";

const { Key } = createRequire(new URL("../../tests/e2e/package.json", import.meta.url))("selenium-webdriver");

const KEYS = Number(process.env.KEYS ?? 60);
const PROJECTS = 200;
const FILES_PER_PROJECT = 10;
const VARS_PER_FILE = 50;
const QUERY = "key_01";
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** 2,000 env files: keys shared between projects, values of their own. */
function tree() {
  const files = {};
  for (let p = 0; p < PROJECTS; p++) {
    files[`p${String(p).padStart(3, "0")}/package.json`] = "{}\n";
    for (let f = 0; f < FILES_PER_PROJECT; f++) {
      const lines = [`# project ${p} file ${f}`];
      for (let v = 0; v < VARS_PER_FILE; v++) {
        const key = `KEY_${String((v * 7 + f) % 400).padStart(4, "0")}`;
        lines.push(`${key}="value ${p}-${f}-${v} https://host${p}.example/${v}"`);
      }
      files[`p${String(p).padStart(3, "0")}/.env.${f}`] = `${lines.join("\n")}\n`;
    }
  }
  return files;
}

const PROBE = keystrokeProbe();

async function typeQuery(app, field) {
  await app.driver.executeScript(PROBE);
  let typed = 0;
  let hits = 0;
  while (typed < KEYS) {
    for (const char of QUERY) {
      if (typed++ >= KEYS) break;
      await field.sendKeys(char);
    }
    hits = Math.max(hits, await app.driver.executeScript("return document.querySelectorAll('[data-hit]').length;"));
    for (let i = 0; i < QUERY.length; i++) {
      if (typed++ >= KEYS) break;
      await field.sendKeys(Key.BACK_SPACE);
    }
  }
  await sleep(100);
  const sample = await app.driver.executeScript("return { toLayout: [...window.__typing.toLayout], toFrame: [...window.__typing.toFrame] };");
  return { ...sample, hits };
}

const root = writeTree(tempDir("tessary-searchtyping-"), tree());
const app = await launchApp();
try {
  await app.setStorage({ "tessary:lastRoot": root });
  await app.restart();
  await app.find("button", "Search all files", 60_000);
  await app.waitFor("the scan", async () => (await app.query("button", /^p199/)).length > 0 || undefined, 60_000);
  await (await app.find("button", "Search all files")).click();
  const field = await app.find("textbox", "Key or value");
  // Asked once a second: each question to the page takes its time from the reading.
  for (let waited = 0; ; waited++) {
    const reading = await app.driver.executeScript(
      "return /Reading [0-9]+ of/.test(document.querySelector('[role=dialog] [role=status]')?.textContent ?? '');",
    );
    if (!reading) break;
    if (waited === 120) throw new Error("the index was not read within two minutes");
    await sleep(1000);
  }
  // From the page's own marks: the first batch asked to the last one read.
  const indexMs = await app.driver.executeScript(
    `const [start] = performance.getEntriesByName('tessary-page:index-reading');
     const ready = performance.getEntriesByName('tessary-page:index-ready');
     return ready[ready.length - 1].startTime - start.startTime;`,
  );
  await field.click();
  const search = await typeQuery(app, field);

  // The floor: a bare field over the page (the dialog closed), the same keystrokes.
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await app.waitFor("the dialog to close", async () => (await app.query("dialog", "Search all files")).length === 0 || undefined);
  const bare = await app.driver.executeScript(
    `const input = document.createElement('input');
     input.style.cssText = 'position:fixed; left:24px; top:24px; width:300px; z-index:1000;';
     document.body.append(input);
     return input;`,
  );
  await bare.click();
  const floor = await typeQuery(app, bare);

  const ms = (value) => `${value.toFixed(1)} ms`;
  const line = (label, sample) =>
    `${label}: ${ms(median(sample.toLayout))} to layout (best ${ms(Math.min(...sample.toLayout))}), ${ms(median(sample.toFrame))} to frame`;
  console.log(`search keystrokes, median of ${KEYS} (typing and erasing "${QUERY}"), ${PROJECTS * FILES_PER_PROJECT} files of ${VARS_PER_FILE} variables`);
  console.log(`  (every file read into the index ${Math.round(indexMs)} ms after the first read was asked, by the page's marks; up to ${search.hits} results drawn)`);
  console.log(line("Key or value", search));
  console.log(line("bare text field (floor)", floor));
  console.log(`  ratio to the floor: ${(median(search.toLayout) / Math.max(median(floor.toLayout), 0.001)).toFixed(2)}x to layout`);
  // "Draws its results": the frame that shows them, not only the layout.
  console.log(`  goal <= 16 ms per keystroke to the frame drawn: ${median(search.toFrame) <= 16 ? "met" : "NOT met"}`);
  console.log(`load average: ${loadavg().map((value) => value.toFixed(2)).join(" ")}`);
} finally {
  await app.close();
  rmSync(root, { recursive: true, force: true });
}
