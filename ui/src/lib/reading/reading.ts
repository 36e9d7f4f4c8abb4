// A file's lines as one loader reads them: its variables (each with the lines
// it spans and how it is written), and what the loader makes of every line.
// The loaders themselves work on offsets into the text (./node.ts and the
// others); this maps their answer onto the page's lines.

import { lineText } from "@/lib/lineModel";
import type { EnvLine } from "@/lib/types";
import type { Assignment, LoaderId, LoaderReader, Problem, ProblemReason, QuoteStyle } from "@/lib/reading/types";
import { readNode } from "@/lib/reading/node";
import { readPython } from "@/lib/reading/python";
import { readGo } from "@/lib/reading/go";
import { readCompose } from "@/lib/reading/compose";
import { readShell } from "@/lib/reading/shell";

export type { LoaderId, ProblemReason, QuoteStyle } from "@/lib/reading/types";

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

const READERS: Record<LoaderId, LoaderReader> = {
  node: readNode,
  python: readPython,
  go: readGo,
  compose: readCompose,
  shell: readShell,
};

/** One assignment, placed on the lines: `first` holds its key, `last` the end of its value. */
export interface Variable {
  key: string;
  /** What the loader sets: quotes removed, escapes decoded, references as written. */
  value: string;
  first: number;
  last: number;
  quote: QuoteStyle;
  hasExport: boolean;
  /** The loader replaces or runs part of the value (a reference, a command) when it loads it. */
  expands: boolean;
  /** Offsets into the reading's `text`. */
  keyStart: number;
  keyEnd: number;
  valueStart: number;
  valueEnd: number;
}

export type LineReading =
  | { kind: "blank" }
  | { kind: "comment" }
  /** The line holds the key of `variables[index]`. */
  | { kind: "variable"; index: number }
  /** A later line of the value of `variables[index]`. */
  | { kind: "continuation"; index: number }
  /** The loader reads nothing here (and, when `fatal`, refuses the whole file). */
  | { kind: "skipped"; reason: ProblemReason; fatal: boolean; key?: string };

export interface LineProblem {
  line: number;
  reason: ProblemReason;
  fatal: boolean;
  key?: string;
}

export interface FileReading {
  loader: LoaderId;
  /** The lines' text joined by line feeds: what the offsets count in. */
  text: string;
  /** Offset of each line's first character in `text`. */
  lineStarts: number[];
  /** Every assignment in file order; a key set twice is here twice (the last one counts). */
  variables: Variable[];
  lines: LineReading[];
  problems: LineProblem[];
  /** The first problem for which the loader refuses the file; null when it loads it. */
  rejected: LineProblem | null;
}

/** The index of the line holding `offset`. */
export function lineAt(lineStarts: readonly number[], offset: number): number {
  let low = 0;
  let high = lineStarts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (lineStarts[mid]! <= offset) low = mid;
    else high = mid - 1;
  }
  return low;
}

const BLANK_LINE = /^[\s\uFEFF]*$/;
const COMMENT_LINE = /^[\s\uFEFF]*#/;

// The last whole text read for each loader: after a keystroke the raw editor
// and the page's views ask for the reading of the same text.
const lastRead: Partial<Record<LoaderId, FileReading>> = {};

/** readText, remembered for the last text of each loader. */
export function readWholeText(text: string, loader: LoaderId): FileReading {
  const last = lastRead[loader];
  if (last?.text === text) return last;
  return (lastRead[loader] = readText(text, loader));
}

/** How `loader` reads `text` (lines separated by "\n"). */
export function readText(text: string, loader: LoaderId): FileReading {
  const lineStarts = [0];
  for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) lineStarts.push(at + 1);
  const parse = READERS[loader](text);
  const variables = parse.assignments.map((assignment) => place(assignment, lineStarts));
  const lines: (LineReading | undefined)[] = new Array(lineStarts.length);
  variables.forEach((variable, index) => {
    lines[variable.first] ??= { kind: "variable", index };
    for (let line = variable.first + 1; line <= variable.last; line++) {
      lines[line] ??= { kind: "continuation", index };
    }
  });
  const problems: LineProblem[] = parse.problems.map((problem) => placeProblem(problem, lineStarts));
  // The first problem the loader saw on each line.
  const said = new Map<number, LineProblem>();
  for (const problem of problems) if (!said.has(problem.line)) said.set(problem.line, problem);
  for (let line = 0; line < lines.length; line++) {
    if (lines[line] !== undefined) continue;
    const problem = said.get(line);
    const content = text.slice(lineStarts[line], (lineStarts[line + 1] ?? text.length + 1) - 1);
    if (problem) {
      lines[line] = { kind: "skipped", reason: problem.reason, fatal: problem.fatal, ...keyOf(problem) };
    } else if (BLANK_LINE.test(content)) {
      lines[line] = { kind: "blank" };
    } else if (COMMENT_LINE.test(content)) {
      lines[line] = { kind: "comment" };
    } else {
      // A loader that skips lines silently (Node's) says nothing about them.
      const skipped = silentlySkipped(content);
      lines[line] = { kind: "skipped", fatal: false, ...skipped };
      problems.push({ line, fatal: false, ...skipped });
    }
  }
  problems.sort((a, b) => a.line - b.line);
  return {
    loader,
    text,
    lineStarts,
    variables,
    lines: lines as LineReading[],
    problems,
    rejected: problems.find((problem) => problem.fatal) ?? null,
  };
}

function keyOf(problem: LineProblem): { key?: string } {
  return problem.key === undefined ? {} : { key: problem.key };
}

function place(assignment: Assignment, lineStarts: readonly number[]): Variable {
  const first = lineAt(lineStarts, assignment.keyStart);
  // A value's end is just after its last character: the line of that character.
  const end = Math.max(assignment.valueEnd - 1, assignment.valueStart);
  return {
    key: assignment.key,
    value: assignment.value,
    first,
    last: Math.max(first, lineAt(lineStarts, end)),
    quote: assignment.quote,
    hasExport: assignment.hasExport,
    expands: assignment.expands,
    keyStart: assignment.keyStart,
    keyEnd: assignment.keyEnd,
    valueStart: assignment.valueStart,
    valueEnd: assignment.valueEnd,
  };
}

function placeProblem(problem: Problem, lineStarts: readonly number[]): LineProblem {
  const placed: LineProblem = { line: lineAt(lineStarts, problem.at), reason: problem.reason, fatal: problem.fatal };
  if (problem.key !== undefined) placed.key = problem.key;
  return placed;
}

const BARE_KEY = /^[\s\uFEFF]*(?:export\s+)?([^\s=#]+)\s*$/;

function silentlySkipped(content: string): { reason: ProblemReason; key?: string } {
  const bare = BARE_KEY.exec(content);
  if (bare) return { reason: "noEquals", key: bare[1]! };
  return { reason: "notAnAssignment" };
}

// Readings are asked for by many views for the same lines; the lines of an
// edit are a new list, so the list's identity says when to read again.
const cache = new WeakMap<readonly EnvLine[], Partial<Record<LoaderId, FileReading>>>();

/** How `loader` reads the page's lines (remembered for the same list). */
export function readLines(lines: readonly EnvLine[], loader: LoaderId): FileReading {
  let byLoader = cache.get(lines);
  if (!byLoader) {
    byLoader = {};
    cache.set(lines, byLoader);
  }
  return (byLoader[loader] ??= readWholeText(lines.map(lineText).join("\n"), loader));
}

const values = new WeakMap<FileReading, ReadonlyMap<string, string>>();

/** Key to the value loaders use (the last assignment's); keys in order of first appearance. */
export function valueMap(reading: FileReading): ReadonlyMap<string, string> {
  let map = values.get(reading);
  if (!map) {
    const built = new Map<string, string>();
    for (const variable of reading.variables) built.set(variable.key, variable.value);
    values.set(reading, (map = built));
  }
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

/** The text of the lines `variable` spans. */
export function variableText(reading: FileReading, variable: Variable): string {
  const next = reading.lineStarts[variable.last + 1];
  return reading.text.slice(reading.lineStarts[variable.first], next === undefined ? undefined : next - 1);
}
