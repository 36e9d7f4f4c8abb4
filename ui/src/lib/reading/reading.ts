// A file's lines as one loader reads them: its variables (each with the lines
// it spans and how it is written), and what the loader makes of every line.
// The loaders themselves work on offsets into the text (./node.ts and the
// others); this maps their answer onto the page's lines.

import { lineText } from "@/lib/lineModel";
import type { EnvLine } from "@/lib/types";
import type {
  Assignment,
  FileReading,
  LineProblem,
  LineReading,
  LoaderId,
  LoaderReader,
  Problem,
  ProblemReason,
  Variable,
} from "@/lib/reading/types";
import { readings } from "@/lib/reading/cache";
import { at, lineAt, lineOf } from "@/lib/reading/fileReading";
import { readNode } from "@/lib/reading/node";
import { readPython } from "@/lib/reading/python";
import { readGo } from "@/lib/reading/go";
import { readCompose } from "@/lib/reading/compose";
import { readShell } from "@/lib/reading/shell";

// The reading's public face: the views and the writer take everything from here.
export type { FileReading, LineProblem, LineReading, LoaderId, ProblemReason, QuoteStyle, Variable } from "@/lib/reading/types";
export { at, lineAt, lineOf, lineSpan, variableText } from "@/lib/reading/fileReading";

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

/** Each loader's own parse of a file's text: its assignments, or why it refuses the file. */
export const READERS: Record<LoaderId, LoaderReader> = {
  node: readNode,
  python: readPython,
  go: readGo,
  compose: readCompose,
  shell: readShell,
};

const BLANK_LINE = /^[\s\uFEFF]*$/;
const COMMENT_LINE = /^[\s\uFEFF]*#/;

/** readText, remembered for the last texts of each loader. */
export function readWholeText(text: string, loader: LoaderId): FileReading {
  return readings.ofText(text, loader) ?? readings.keepText(readText(text, loader));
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
  const start = lineStarts[first]!;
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
    keyStart: assignment.keyStart - start,
    keyEnd: assignment.keyEnd - start,
    valueStart: assignment.valueStart - start,
    valueEnd: assignment.valueEnd - start,
  };
}

function placeProblem(problem: Problem, lineStarts: readonly number[]): LineProblem {
  const placed: LineProblem = { line: lineAt(lineStarts, problem.at), reason: problem.reason, fatal: problem.fatal };
  if (problem.key !== undefined) placed.key = problem.key;
  return placed;
}

const BARE_KEY = /^[\s\uFEFF]*(?:export\s+)?([^\s=#]+)\s*(?:#.*)?$/;

function silentlySkipped(content: string): { reason: ProblemReason; key?: string } {
  const bare = BARE_KEY.exec(content);
  if (bare) return { reason: "noEquals", key: bare[1]! };
  return { reason: "notAnAssignment" };
}

const joinLines = (lines: readonly EnvLine[]) => lines.map(lineText).join("\n");

/** How `loader` reads the page's lines (remembered for the same list). */
export function readLines(lines: readonly EnvLine[], loader: LoaderId): FileReading {
  let reading = readings.ofLines(lines, loader);
  if (!reading) {
    reading = readChangedLines(lines, loader);
    readings.keepLinesRead(lines, reading);
  }
  return reading;
}

// Only the lines an edit changed are read again (see readAfterEdit): the
// edit kept the records of the lines it did not touch.
function readChangedLines(lines: readonly EnvLine[], loader: LoaderId): FileReading {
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
export function rememberReading(lines: readonly EnvLine[], reading: FileReading): void {
  readings.keepLines(lines, reading);
  readings.keepText(reading);
}

// Problems that concern their own line only: anything about quotes may reach
// other lines, and a refusal is about the whole file.
const LOCAL_REASONS: ReadonlySet<ProblemReason> = new Set(["noEquals", "notAnAssignment", "blankInKey", "dashInKey"]);
const QUOTE_OR_ESCAPE = /['"`\\]/;
// What Node's pattern lets a line take over from the line above it: a
// separator or a quoted value (its blanks cross line ends).
const CONTINUES_ABOVE = /^[\s\uFEFF]*[=:'"`]/;

/**
 * The reading of `text`: `old.text` with its lines `first` to `oldLast`
 * replaced by the lines `first` to `newLast` of `text`. When those lines hold
 * whole statements before and after the edit, and nothing in them can reach
 * other lines (an open quote, a line continuation, a refusal), only they are
 * read again and the rest of the old reading is moved along; otherwise the
 * whole text is read. The answer is the same either way: a keystroke just
 * costs the lines it touched.
 */
export function readAfterEdit(old: FileReading, text: string, first: number, oldLast: number, newLast: number): FileReading {
  return readings.keepText(patched(old, text, first, oldLast, newLast) ?? readText(text, old.loader));
}

function patched(old: FileReading, text: string, first: number, oldLast: number, newLast: number): FileReading | null {
  const count = old.lineStarts.length;
  if (first < 0 || oldLast < first - 1 || oldLast >= count || newLast < first - 1) return null;
  // No statement reaches into the old lines from before or out of them after.
  if (old.lines[first]?.kind === "continuation" || old.lines[oldLast + 1]?.kind === "continuation") return null;
  // A line not read as an assignment, before the edit or in what it
  // replaces, may still open a quote that runs on (the shell reads it as a
  // command), and a quote left open stops some loaders reading on at all.
  const reachesOn = (problem: LineProblem) =>
    problem.reason === "unclosedQuote" || QUOTE_OR_ESCAPE.test(lineOf(old, problem.line));
  if (old.problems.some((problem) => problem.line <= oldLast && reachesOn(problem))) return null;
  // A backslash lets a line run on into the next (the shell's line
  // continuation) and a quoted value run past an escaped quote (Python).
  if (first > 0 && lineOf(old, first - 1).endsWith("\\")) return null;
  // Lines added after the last one start past the end of the text.
  const from = old.lineStarts[first] ?? old.text.length + 1;
  const oldEnd = oldLast + 1 < count ? old.lineStarts[oldLast + 1]! : old.text.length + 1;
  if (old.text.slice(from, oldEnd).includes("\\")) return null;
  const delta = text.length - old.text.length;
  const newEnd = oldEnd + delta;
  // The new lines with the line feed that ends them, so a loader sees that
  // more follows (godotenv reads a last line without one differently).
  const fragment = text.slice(from, Math.min(newEnd, text.length));
  if (fragment.includes("\\")) return null;
  const local = readText(fragment, old.loader);
  const added = newLast - first + 1;
  if (local.lineStarts.length !== added + (newEnd <= text.length ? 1 : 0)) return null;
  // A value that runs on past the new lines joins the line after them.
  if (local.variables.some((variable) => variable.last >= added)) return null;
  for (const problem of local.problems) {
    if (problem.fatal || !LOCAL_REASONS.has(problem.reason)) return null;
    if (QUOTE_OR_ESCAPE.test(lineOf(local, problem.line))) return null;
  }
  if (old.loader === "node") {
    // Node's pattern lets "=" and a value start on a later line: an empty
    // value may take a quoted one from below, and a line that starts with
    // "=" or a quote may be taken by the line above.
    if (local.variables.some((variable) => variable.valueStart === variable.valueEnd)) return null;
    for (let line = 0; line < added; line++) if (CONTINUES_ABOVE.test(lineOf(local, line))) return null;
    let below = oldLast + 1;
    while (below < count && old.lines[below]!.kind === "blank") below++;
    if (below < count && CONTINUES_ABOVE.test(lineOf(old, below))) return null;
    // A value that starts with a quote that never closes is read bare, until
    // a quote further down closes it: one in the new lines, or one the edit
    // adds below an old one.
    const unclosed = (reading: FileReading) => (variable: Variable) =>
      variable.quote === "none" && QUOTE_OR_ESCAPE.test(reading.text[at(reading, variable).valueStart] ?? "");
    if (local.variables.some(unclosed(local))) return null;
    const unclosedOld = unclosed(old);
    for (let index = 0; index < old.variables.length && old.variables[index]!.first <= oldLast; index++) {
      if (unclosedOld(old.variables[index]!)) return null;
    }
  }

  const lineDelta = added - (oldLast - first + 1);
  // Assignments are in file order: the first one at or after the edit, by halving.
  let keptBefore = 0;
  for (let high = old.variables.length; keptBefore < high; ) {
    const middle = (keptBefore + high) >> 1;
    if (old.variables[middle]!.first < first) keptBefore = middle + 1;
    else high = middle;
  }
  let afterIndex = keptBefore;
  while (afterIndex < old.variables.length && old.variables[afterIndex]!.first <= oldLast) afterIndex++;
  const indexDelta = local.variables.length - (afterIndex - keptBefore);
  // Offsets count from a variable's first line, so moving one down or up
  // changes its line numbers only, and typing within a line moves nothing.
  // Written out field by field: a spread copy is several times slower.
  const shifted = (variable: Variable, lines: number): Variable =>
    lines === 0
      ? variable
      : {
          key: variable.key,
          value: variable.value,
          first: variable.first + lines,
          last: variable.last + lines,
          quote: variable.quote,
          hasExport: variable.hasExport,
          expands: variable.expands,
          keyStart: variable.keyStart,
          keyEnd: variable.keyEnd,
          valueStart: variable.valueStart,
          valueEnd: variable.valueEnd,
        };
  const moved = (variable: Variable): Variable => shifted(variable, lineDelta);
  const placed = (variable: Variable): Variable => shifted(variable, first);
  const variables = [
    ...old.variables.slice(0, keptBefore),
    ...local.variables.map(placed),
    ...old.variables.slice(afterIndex).map(moved),
  ];
  const renumbered = (line: LineReading, by: number): LineReading =>
    by !== 0 && (line.kind === "variable" || line.kind === "continuation") ? { ...line, index: line.index + by } : line;
  const lines = [
    ...old.lines.slice(0, first),
    ...local.lines.slice(0, added).map((line) => renumbered(line, keptBefore)),
    ...old.lines.slice(oldLast + 1).map((line) => renumbered(line, indexDelta)),
  ];
  const problems = [
    ...old.problems.filter((problem) => problem.line < first),
    ...local.problems.map((problem) => ({ ...problem, line: problem.line + first })),
    ...old.problems.filter((problem) => problem.line > oldLast).map((problem) => ({ ...problem, line: problem.line + lineDelta })),
  ];
  const lineStarts = [
    ...old.lineStarts.slice(0, first),
    ...local.lineStarts.slice(0, added).map((start) => start + from),
    ...old.lineStarts.slice(oldLast + 1).map((start) => start + delta),
  ];
  return {
    loader: old.loader,
    text,
    lineStarts,
    variables,
    lines,
    problems,
    rejected: problems.find((problem) => problem.fatal) ?? null,
  };
}
