// What the Environment tab computes for a project of 6 env files of 1,000
// variables (some holding references): every file read, the convention's
// loading and expansion, a row per key with its origin and what it
// overrides. Timed for the tab's first showing (files read from their text)
// and for a switch of mode (the readings known, the environment computed
// again), against Vite's loadEnv on the same files written to disk. The
// drawing of the rows is not part of these figures.

import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { conventionById } from "../../ui/src/lib/environments/conventions";
import { computeEnvironment } from "../../ui/src/lib/environments/environment";
import { readText } from "../../ui/src/lib/reading/reading";
import type { FileReading } from "../../ui/src/lib/reading/types";

const VARIABLES = 1000;
const ROUNDS = 30;
const FILES = [".env", ".env.local", ".env.development", ".env.development.local", ".env.production", ".env.production.local"];

function makeFile(file: number): string {
  const lines: string[] = [];
  for (let i = 0; i < VARIABLES; i += 1) {
    // Half the keys are shared by every file (so later files override them).
    const key = i % 2 === 0 ? `SHARED_${i}` : `FILE${file}_${i}`;
    lines.push(i % 10 === 5 ? `${key}=http://\${SHARED_${i - 5}}:$SHARED_0/${file}` : `${key}=value-${file}-${i}`);
  }
  return lines.join("\n") + "\n";
}

function median(samples: number[]): number {
  const sorted = [...samples].sort((x, y) => x - y);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

function time(run: () => void, rounds = ROUNDS): number {
  const samples: number[] = [];
  for (let round = -2; round < rounds; round += 1) {
    const start = performance.now();
    run();
    if (round >= 0) samples.push(performance.now() - start);
  }
  return median(samples);
}

const texts = FILES.map((_, index) => makeFile(index));
const folder = mkdtempSync(join(tmpdir(), "tessary-bench-environment-"));
FILES.forEach((name, index) => writeFileSync(join(folder, name), texts[index]!));
let sink = 0;
// Vite from the page's packages, its path given by the run script (not bundled).
const { loadEnv } = (await import(process.argv[2]!)) as { loadEnv: (mode: string, dir: string, prefixes: string) => Record<string, string> };

// Vite copies every value for each key it expands, so its own loading of
// these files is slow: a few rounds of it.
const peer = time(() => (sink += Object.keys(loadEnv("development", folder, "")).length), 5);
console.log(`project: ${FILES.length} files x ${VARIABLES} variables`);
console.log(`peer Vite loadEnv (development, from disk): median ${peer.toFixed(3)} ms`);

for (const id of ["next", "vite"] as const) {
  const convention = conventionById(id);
  const readAll = () => new Map<string, FileReading>(FILES.map((name, index) => [name, readText(texts[index]!, "node")]));
  const first = time(() => (sink += computeEnvironment(convention, convention.files("development"), readAll(), "node").rows.length));
  const readings = readAll();
  let mode = 0;
  const modes = ["development", "production"];
  const switched = time(() => (sink += computeEnvironment(convention, convention.files(modes[mode++ % 2]!), readings, "node").rows.length));
  const firstGoal = first <= 50 ? "" : "  ** over the 50 ms goal **";
  const switchGoal = switched <= 16 ? "" : "  ** over the 16 ms goal **";
  console.log(`${convention.label}: tab shown (read + load + rows) median ${first.toFixed(3)} ms, ratio to loadEnv ${(first / peer).toFixed(2)}${firstGoal}`);
  console.log(`${convention.label}: mode switched (load + rows) median ${switched.toFixed(3)} ms, ratio to loadEnv ${(switched / peer).toFixed(2)}${switchGoal}`);
}
rmSync(folder, { recursive: true, force: true });
console.log(`(checksum ${sink}) load average at the end: ${loadavg().map((x) => x.toFixed(2)).join(" ")}`);
