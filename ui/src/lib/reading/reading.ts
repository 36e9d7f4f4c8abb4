// A file's lines as one loader reads them: its variables (each with the lines
// it spans and how it is written), and what the loader makes of every line.
// This is the reading's public face: the views and the writer ask it for a
// reading of a text or of the page's lines, which it takes from the kept
// readings (./cache.ts) or makes: whole (./readText.ts), or after an edit
// from the reading before it (./afterEdit.ts).

import { joinLines } from "@/lib/lineModel";
import type { FileReading, LoaderId } from "@/lib/reading/types";
import { readings } from "@/lib/reading/cache";
import { patchedReading } from "@/lib/reading/afterEdit";
import { readText } from "@/lib/reading/readText";

export type { FileReading, LineProblem, LineReading, LoaderId, ProblemReason, QuoteStyle, Variable } from "@/lib/reading/types";
export { at, lineAt, lineOf, lineSpan, variableText } from "@/lib/reading/fileReading";
export { READERS, readText } from "@/lib/reading/readText";

/** The loaders, in the order the page offers them, with the names it shows (a program's name is not translated). */
export const LOADERS: readonly { id: LoaderId; label: string }[] = [
  { id: "node", label: "Node (dotenv)" },
  { id: "python", label: "Python (python-dotenv)" },
  { id: "go", label: "Go (godotenv)" },
  { id: "compose", label: "Docker Compose" },
  { id: "shell", label: "Shell" },
];

export function loaderLabel(id: LoaderId): string {
  return LOADERS.find((loader) => loader.id === id)!.label;
}

export function isLoaderId(value: unknown): value is LoaderId {
  return LOADERS.some((loader) => loader.id === value);
}

/** readText, remembered for the last texts of each loader. */
export function readWholeText(text: string, loader: LoaderId): FileReading {
  return readings.ofText(text, loader) ?? readings.keepText(readText(text, loader));
}

/** How `loader` reads the page's lines (remembered for the same list). */
export function readLines(lines: readonly string[], loader: LoaderId): FileReading {
  let reading = readings.ofLines(lines, loader);
  if (!reading) {
    reading = readChangedLines(lines, loader);
    readings.keepLinesRead(lines, reading);
  }
  return reading;
}

// Only the lines an edit changed are read again (see readAfterEdit): the
// edit kept the records of the lines it did not touch.
function readChangedLines(lines: readonly string[], loader: LoaderId): FileReading {
  const text = readings.textOf(lines, joinLines);
  const known = readings.ofText(text, loader);
  if (known) return known;
  const last = readings.lastLinesRead(loader);
  if (!last) return readWholeText(text, loader);
  const before = last.lines;
  const shorter = Math.min(lines.length, before.length);
  let head = 0;
  while (head < shorter && lines[head] === before[head]) head++;
  let tail = 0;
  while (tail < shorter - head && lines[lines.length - 1 - tail] === before[before.length - 1 - tail]) tail++;
  // An edit of a line or two; a new file is read whole.
  if (head + tail < shorter / 2) return readWholeText(text, loader);
  return readAfterEdit(last.reading, text, head, before.length - 1 - tail, lines.length - 1 - tail);
}

/** Key to the value loaders use (the last assignment's); keys in order of first appearance. */
export function valueMap(reading: FileReading): ReadonlyMap<string, string> {
  return readings.valuesOf(reading, buildValueMap);
}

function buildValueMap(reading: FileReading): ReadonlyMap<string, string> {
  const map = new Map<string, string>();
  for (const variable of reading.variables) map.set(variable.key, variable.value);
  return map;
}

/** One row of the table: a key, the value that counts, and every assignment of it. */
export interface KeyEntry {
  key: string;
  /** The last assignment's value. */
  value: string;
  /** Indexes into `variables`, in file order. */
  occurrences: number[];
}

/** The file's keys in order of first appearance, each with all its assignments. */
export function keyEntries(reading: FileReading): KeyEntry[] {
  const byKey = new Map<string, KeyEntry>();
  reading.variables.forEach((variable, index) => {
    const entry = byKey.get(variable.key);
    if (entry) {
      entry.value = variable.value;
      entry.occurrences.push(index);
    } else {
      byKey.set(variable.key, { key: variable.key, value: variable.value, occurrences: [index] });
    }
  });
  return [...byKey.values()];
}

/** Remembers `reading` as the reading of `lines` (an edit that knows it saves reading them again). */
export function rememberReading(lines: readonly string[], reading: FileReading): void {
  readings.keepLines(lines, reading);
  readings.keepText(reading);
}

/**
 * The reading of `text`: `old.text` with its lines `first` to `oldLast`
 * replaced by the lines `first` to `newLast` of `text`. Only those lines are
 * read again when nothing in them can reach other lines (an open quote, a
 * line continuation, a refusal), and the rest of the old reading is moved
 * along; otherwise the whole text is read. The answer is the same either
 * way: a keystroke just costs the lines it touched.
 */
export function readAfterEdit(old: FileReading, text: string, first: number, oldLast: number, newLast: number): FileReading {
  return readings.keepText(patchedReading(old, text, first, oldLast, newLast) ?? readText(text, old.loader));
}
