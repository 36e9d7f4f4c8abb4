// The text of a 5,000-line env file cut into the page's lines, read whole as
// Node's loader reads it and compared with the reading of the file as loaded
// (the change list): the work of a keystroke in the raw editor when nothing
// of the last reading can be reused. The peer is the least a page could do
// for the same job: split at "\n" and compare key maps without a loader's
// rules or locale-aware ordering.

import { loadavg } from "node:os";
import { joinLines, textLines } from "../../ui/src/lib/lineModel";
import { readText } from "../../ui/src/lib/reading/reading";
import { diffReadings, type LineChange } from "../../ui/src/state/selectors";

const LINES = 5000;
const ROUNDS = 300;

function makeText(edit: boolean): string {
  const lines: string[] = [];
  for (let i = 0; i < LINES; i += 1) {
    const key = `${i % 3 === 0 ? "service" : "SERVICE"}_${(i * 7919) % LINES}_URL`;
    switch (i % 10) {
      case 0:
        lines.push(`# section ${i}`);
        break;
      case 5:
        lines.push("");
        break;
      case 7:
        lines.push(`export ${key} = "postgres://user:pass@host:${i}/db"`);
        break;
      default:
        lines.push(`${key}=value-${edit && i % 97 === 0 ? "edited" : i}`);
    }
  }
  return lines.join("\n") + "\n";
}

function peerMap(text: string): Map<string, string> {
  const map = new Map<string, string>();
  for (const line of text.split("\n")) {
    const eq = line.indexOf("=");
    if (eq > 0 && !line.startsWith("#")) map.set(line.slice(0, eq).trim(), line.slice(eq + 1).trim());
  }
  return map;
}

// Like the page, the base side is prepared once; only the current text is
// read on each round.
function peer(a: Map<string, string>, current: string): LineChange[] {
  const b = peerMap(current);
  const changes: LineChange[] = [];
  for (const [key, before] of a) {
    const after = b.get(key);
    if (after === undefined) changes.push({ key, change: "removed", before });
    else if (after !== before) changes.push({ key, change: "updated", before, after });
  }
  for (const [key, after] of b) if (!a.has(key)) changes.push({ key, change: "added", after });
  return changes.sort((x, y) => (x.key < y.key ? -1 : x.key > y.key ? 1 : 0));
}

function median(samples: number[]): number {
  const sorted = [...samples].sort((x, y) => x - y);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

const baseText = makeText(false);
const currentText = makeText(true);
const original = readText(joinLines(textLines(baseText)), "node");
const current = () => diffReadings(original, readText(joinLines(textLines(currentText)), "node"));
const originalMap = peerMap(baseText);

let sink = 0;
const ours = (): void => {
  sink += current().length;
};
const theirs = (): void => {
  sink += peer(originalMap, currentText).length;
};

// Interleave the two so that machine noise hits both alike.
const oursMs: number[] = [];
const peerMs: number[] = [];
for (let round = -30; round < ROUNDS; round += 1) {
  let t = performance.now();
  ours();
  const a = performance.now() - t;
  t = performance.now();
  theirs();
  const b = performance.now() - t;
  if (round >= 0) {
    oursMs.push(a);
    peerMs.push(b);
  }
}

const changes = current().length;
const m = median(oursMs);
const p = median(peerMs);
console.log(`lines: ${LINES}, changes found: ${changes}, rounds: ${ROUNDS} (checksum ${sink})`);
const best = (samples: number[]) => Math.min(...samples).toFixed(3);
console.log(
  `lines, reading and change list: median ${m.toFixed(3)} ms, best ${best(oursMs)} ms (goal: median < 5 ms)${m < 5 ? "" : "  ** over goal **"}`,
);
console.log(`peer split("\\n") + Map diff: median ${p.toFixed(3)} ms, best ${best(peerMs)} ms`);
console.log(`ratio line model / peer (medians): ${(m / p).toFixed(2)}`);
console.log(`load average at the end: ${loadavg().map((x) => x.toFixed(2)).join(" ")}`);
