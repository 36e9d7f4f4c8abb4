// Typing latency in the real app (see ./run).
//
// Each keystroke is a real key event sent through WebKitWebDriver. Inside the
// page a capturing keydown listener notes performance.now(); when the page
// has committed the update, a probe forces style and layout
// (getBoundingClientRect) and notes the time again: "to layout" is the whole
// work of one keystroke up to a laid-out page. The next animation frame is
// noted too ("to frame"), which adds the wait for the display's next frame.
// The probe starts at the input event on the document and lets two rounds of
// microtasks pass first: the raw editor reads the browser's change to its
// text in a mutation observer's microtask, and the page's store redraws in the
// next one; a text field's change is already committed by then. A tab switch
// is seen by a mutation observer once the diff panel is in the page.
//
// Cases, on a 5,000-variable file and on a 50-variable peer:
//   value  typing in the first row's value field, table tab shown (the lines,
//          the raw text, the duplicate check and the rows are rebuilt);
//   raw    typing at the end of the last value in the raw editor (the
//          editor draws only the lines in view; the reading of the edit and
//          the page's copy of the text follow after the frame, and their cost
//          is printed apart, from the page's user-timing measures);
//   diff   switching from the raw tab to the diff tab with the arrow key
//          after the edits above (the change list of the whole file).
// Floor: the same keystrokes into a bare text area (no page code attached)
// holding the same 5,000 lines, in the same web view.
import { rmSync } from "node:fs";
import { createRequire } from "node:module";
import { loadavg } from "node:os";
import { launchApp, tempDir } from "../../tests/e2e/lib/app.mjs";
import { envBody, writeTree } from "../../tests/e2e/lib/fixtures.mjs";
import { press } from "../../tests/e2e/views-steps.mjs";
import { keystrokeProbe } from "./probe.mjs";

// The driver package lives with the end-to-end tests.
const { Key } = createRequire(new URL("../../tests/e2e/package.json", import.meta.url))("selenium-webdriver");

const KEYS = Number(process.env.KEYS ?? 60);
const SWITCHES = Math.min(KEYS, 25);
const BIG = 5_000;
const SMALL = 50;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const PROBE = `${keystrokeProbe(`
    if (event.key !== 'ArrowRight') return;
    const observer = new MutationObserver(() => {
      const panel = document.querySelector('[role=tabpanel][id$="-content-diff"]:not([hidden])');
      if (panel && panel.childElementCount > 0) { observer.disconnect(); finish(); }
    });
    observer.observe(document.body, { subtree: true, childList: true, attributes: true });`)}
performance.clearMeasures('tessary:raw-edit-read');
`;

async function samples(app) {
  await sleep(100); // let the last frame land
  return app.driver.executeScript(
    `return { toLayout: [...window.__typing.toLayout], toFrame: [...window.__typing.toFrame],
      reads: performance.getEntriesByName('tessary:raw-edit-read').map((entry) => entry.duration) };`,
  );
}

async function openGroup(app, name, count, leavingEdits) {
  await (await app.find("button", new RegExp(`^${name}\\s*\\d+$`))).click();
  // Leaving the edits of the file before asks first: they are not wanted.
  if (leavingEdits) await (await app.find("button", "Discard")).click();
  await app.waitFor(`${name} to open`, () =>
    app.driver.executeScript(
      "return document.querySelector('main p[role=status]')?.textContent === 'Loaded .env' && !!document.querySelector('input[aria-label=Key]');",
    ),
  );
  // The file as written; the raw editor holds it unchanged.
  return envBody(count);
}

async function typeInto(app, element, key) {
  await app.driver.executeScript(PROBE);
  for (let i = 0; i < KEYS; i++) {
    if (element) await element.sendKeys(key);
    else await press(app, null, key);
  }
  return samples(app);
}

async function measure(app, name, count, leavingEdits) {
  const text = await openGroup(app, name, count, leavingEdits);
  const result = { lines: text.split("\n").length, text };

  const value = await app.find("textbox", "Value of KEY_0001");
  await value.click();
  result.value = await typeInto(app, value, "x");

  await (await app.find("tab", "Raw")).click();
  const raw = await app.find("textbox", "Raw text");
  await raw.click();
  // At the end of the last variable's value, before the final line feed.
  await press(app, Key.CONTROL, Key.END);
  await press(app, null, Key.ARROW_LEFT);
  const lastKey = `KEY_${String(count).padStart(4, "0")}=`;
  const atLast = await app.driver.executeScript(
    "return [...document.querySelectorAll('.cm-activeLine')].map((line) => line.textContent).join('');",
  );
  if (!atLast.startsWith(lastKey)) throw new Error(`${name}: the cursor is not on ${lastKey} but on ${atLast}`);
  result.raw = await typeInto(app, null, "y");

  await app.driver.executeScript(PROBE);
  for (let i = 0; i < SWITCHES; i++) {
    await (await app.find("tab", "Raw")).click();
    await app.driver.actions().sendKeys(Key.ARROW_RIGHT).perform();
    await app.waitFor("the diff tab", async () => (await (await app.find("tab", "Diff")).getAttribute("aria-selected")) === "true");
  }
  result.diff = await samples(app);
  const changes = await app.driver.executeScript("return document.querySelectorAll('[role=tabpanel]:not([hidden]) li').length;");
  if (changes !== 2) throw new Error(`${name}: expected two changes in the diff, saw ${changes}`);
  return result;
}

/** The floor: a bare text area with the same text, laid over the page for the run. */
async function bareTextarea(app, text) {
  const area = await app.driver.executeScript(
    `const area = document.createElement('textarea');
     area.value = arguments[0];
     area.spellcheck = false;
     // The raw editor's measures, as inline styles (the page's sheet has no
     // classes for an element it never draws).
     area.style.cssText = 'position:fixed; left:24px; right:24px; top:96px; height:360px; z-index:100;' +
       'font: 0.75rem/1rem ui-monospace, monospace; padding: 8px 12px; box-sizing: border-box;';
     document.body.append(area);
     return area;`,
    text,
  );
  await area.click();
  await area.sendKeys(Key.chord(Key.CONTROL, Key.END));
  const result = await typeInto(app, area, "y");
  await app.driver.executeScript("arguments[0].remove();", area);
  return result;
}

const root = writeTree(tempDir("tessary-typing-"), { "big/.env": envBody(BIG), "small/.env": envBody(SMALL) });
const app = await launchApp();
try {
  await app.setStorage({ "tessary:lastRoot": root });
  await app.restart();
  await app.find("button", /^big\s*1$/, 30_000);
  const big = await measure(app, "big", BIG, false);
  const small = await measure(app, "small", SMALL, true);
  const floor = await bareTextarea(app, big.text);

  const ms = (value) => `${value.toFixed(1)} ms`;
  const line = (label, sample) =>
    `${label} ${ms(median(sample.toLayout))} to layout (best ${ms(Math.min(...sample.toLayout))}, ${ms(median(sample.toFrame))} to frame)`;
  console.log(`typing latency, median of ${KEYS} keystrokes (diff: ${SWITCHES} switches); files of ${big.lines} and ${small.lines} lines`);
  for (const [label, key] of [
    ["value field", "value"],
    ["raw editor", "raw"],
    ["to diff tab", "diff"],
  ]) {
    const ratio = median(big[key].toLayout) / Math.max(median(small[key].toLayout), 0.001);
    const goal = median(big[key].toLayout) < 16 ? "met" : "NOT met";
    console.log(`${label}: ${line(`${BIG} vars`, big[key])}; ${line(`${SMALL} vars`, small[key])}`);
    console.log(`  ratio ${BIG}/${SMALL}: ${ratio.toFixed(2)}x; goal < 16 ms for ${BIG} vars: ${goal}`);
  }
  for (const [count, sample] of [[BIG, big.raw], [SMALL, small.raw]]) {
    const reads = sample.reads;
    const total = reads.reduce((sum, value) => sum + value, 0);
    console.log(
      `  raw editor, ${count} vars: ${reads.length} readings after the frame for ${KEYS} keystrokes, median ${ms(median(reads) ?? 0)}, ${ms(total / KEYS)} per keystroke`,
    );
  }
  console.log(`floor: ${line("bare text area with the same 5,000 lines", floor)}`);
  console.log(
    `  raw editor / bare text area: ${(median(big.raw.toLayout) / Math.max(median(floor.toLayout), 0.001)).toFixed(2)}x`,
  );
  console.log(`load average: ${loadavg().map((value) => value.toFixed(2)).join(" ")} (timer resolution in the page: 1 ms)`);
} finally {
  await app.close();
  rmSync(root, { recursive: true, force: true });
}
