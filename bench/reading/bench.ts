// The page's reading of a 5,000-variable env file under each loader (the
// work done after every edit), one value written back through the table's
// writer, the change list and the file's checks; against dotenv.parse of the
// same text.

import { loadavg } from "node:os";
import { parse } from "../../ui/node_modules/dotenv/lib/main.js";
import { textLines, joinLines } from "../../ui/src/lib/lineModel";
import { LOADERS, readText, valueMap } from "../../ui/src/lib/reading/reading";
import { setValue } from "../../ui/src/lib/reading/writeBack";
import { checkFile } from "../../ui/src/lib/checks/checks";
import { changeList } from "../../ui/src/state/selectors";
import { expandReading, expansionOf } from "../../ui/src/lib/reading/expand/expand";

const VARIABLES = 5000;
const ROUNDS = 200;

function makeText(): string {
  const lines: string[] = [];
  for (let i = 0; i < VARIABLES; i += 1) {
    if (i % 10 === 0) lines.push(`# section ${i}`);
    switch (i % 7) {
      case 0:
        lines.push(`export SERVICE_${i}_URL = "postgres://user:pass@host:${i}/db" # primary`);
        break;
      case 1:
        lines.push(`SERVICE_${i}_TOKEN='tok-${i}'`);
        break;
      case 2:
        lines.push(`SERVICE_${i}_KEY="-----BEGIN KEY-----\nline ${i}\n-----END KEY-----"`);
        break;
      default:
        lines.push(`SERVICE_${i}_NAME=value-${i}`);
    }
  }
  return lines.join("\n") + "\n";
}

function median(samples: number[]): number {
  const sorted = [...samples].sort((x, y) => x - y);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

function time(run: () => void): number[] {
  const samples: number[] = [];
  for (let round = -20; round < ROUNDS; round += 1) {
    const start = performance.now();
    run();
    const took = performance.now() - start;
    if (round >= 0) samples.push(took);
  }
  return samples;
}

const text = makeText();
const lines = textLines(text);
let sink = 0;

const peer = median(time(() => (sink += Object.keys(parse(text)).length)));
console.log(`file: ${VARIABLES} variables, ${text.length} characters`);
console.log(`peer dotenv.parse: median ${peer.toFixed(3)} ms`);
for (const { id, label } of LOADERS) {
  const ours = median(time(() => (sink += readText(text, id).variables.length)));
  const count = valueMap(readText(text, id)).size;
  const goal = ours <= 10 ? "" : "  ** over the 10 ms goal **";
  console.log(
    `read as ${label}: median ${ours.toFixed(3)} ms, ${count} keys, ratio to dotenv ${(ours / peer).toFixed(2)}${goal}`,
  );
}

// The same file with references (every fifth value names the one before
// it), read and expanded as each loader expands (Node with dotenv-expand),
// against dotenv.parse of that text.
const referring = makeText()
  .split("\n")
  .map((line, index) => (index % 5 === 4 && line.startsWith("SERVICE_") ? line.replace(/=.*$/, "=http://${HOST}/$SERVICE_1_NAME/x") : line))
  .join("\n");
const referringPeer = median(time(() => (sink += Object.keys(parse(referring)).length)));
for (const { id, label } of LOADERS) {
  const expansion = expansionOf(id, true);
  const ours = median(time(() => (sink += expandReading(readText(referring, id), expansion).length)));
  const goal = ours <= 10 ? "" : "  ** over the 10 ms goal **";
  console.log(`read and expanded as ${label}: median ${ours.toFixed(3)} ms, ratio to dotenv ${(ours / referringPeer).toFixed(2)}${goal}`);
}

// One keystroke in a value field: the value written back (checked by reading
// it under every loader), the text rebuilt, the whole file read again.
let counter = 0;
const keystroke = median(
  time(() => {
    counter += 1;
    const written = setValue(lines, "SERVICE_2500_NAME", `typed ${counter}`, "node")!;
    sink += readText(joinLines(written.lines), "node").variables.length;
  }),
);
console.log(`value keystroke (write back + rebuild + read): median ${keystroke.toFixed(3)} ms`);

// Switching to the Diff tab: the table has read both the lines on disk and
// the edited lines already, so the change list compares what is known.
const edited = setValue(lines, "SERVICE_2500_NAME", "changed", "node")!.lines;
const file = { id: "", absolutePath: "", fileName: "", folderPath: "", size: 0, modifiedAt: 0 };
const document = { file, lines: edited, contentHash: "", lineEnding: "\n" as const };
const diff = median(time(() => (sink += changeList(lines, document, "node").length)));
console.log(`change list, readings known (the Diff tab): median ${diff.toFixed(3)} ms`);
// And from nothing: both files read again first.
const cold = median(time(() => (sink += changeList([...lines], { ...document, lines: [...edited] }, "node").length)));
console.log(`change list, both files read again: median ${cold.toFixed(3)} ms`);
// The checks of the Problems tab after a keystroke: the edited lines are new,
// so every loader but the project's (whose reading the writer handed on)
// reads the whole file again, then every check runs, secrets included.
const edits = Array.from({ length: ROUNDS + 20 }, (_, round) => setValue(lines, "SERVICE_2500_NAME", `edit ${round}`, "node")!.lines);
let next = 0;
const checks = median(time(() => (sink += checkFile(edits[next++]!, "node", { example: false, tracked: true }).length)));
const checkGoal = checks <= 30 ? "" : "  ** over the 30 ms goal **";
console.log(`all checks after an edit (the Problems tab): median ${checks.toFixed(3)} ms${checkGoal}`);
console.log(`(checksum ${sink}) load average at the end: ${loadavg().map((x) => x.toFixed(2)).join(" ")}`);
