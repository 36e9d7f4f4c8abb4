// The reading after an edit, made from the reading before it: when the lines
// the edit touched hold whole statements before and after it, and nothing
// in them can reach other lines, only they are read again and the rest of
// the old reading is moved along. A keystroke then costs the lines it
// touched; the answer is the same as a whole reading's.

import type { EditedLines, FileReading, LineProblem, LineReading, ProblemReason, Variable } from "@/lib/reading/types";
import { lineOf } from "@/lib/reading/fileReading";
import { QUOTE_OR_ESCAPE } from "@/lib/reading/chars";
import { READERS, readText } from "@/lib/reading/readText";

// Problems that concern their own line only: anything about quotes may reach
// other lines, and a refusal is about the whole file.
const LOCAL_REASONS: ReadonlySet<ProblemReason> = new Set(["noEquals", "notAnAssignment", "blankInKey", "dashInKey"]);

/**
 * The reading of `text`: `old.text` with its lines `first` to `oldLast`
 * replaced by the lines `first` to `newLast` of `text`, made by reading those
 * lines alone; null when they cannot be read alone (read the whole text).
 */
export function patchedReading(old: FileReading, text: string, first: number, oldLast: number, newLast: number): FileReading | null {
  const count = old.lineStarts.length;
  if (first < 0 || oldLast < first - 1 || oldLast >= count || newLast < first - 1) return null;
  if (!oldLinesStandAlone(old, first, oldLast)) return null;
  // Lines added after the last one start past the end of the text.
  const from = old.lineStarts[first] ?? old.text.length + 1;
  const oldEnd = oldLast + 1 < count ? old.lineStarts[oldLast + 1]! : old.text.length + 1;
  if (old.text.slice(from, oldEnd).includes("\\")) return null;
  const newEnd = oldEnd + text.length - old.text.length;
  // The new lines with the line feed that ends them, so a loader sees that
  // more follows (godotenv reads a last line without one differently).
  const fragment = text.slice(from, Math.min(newEnd, text.length));
  if (fragment.includes("\\")) return null;
  const edit: EditedLines = { before: old, fragment: readText(fragment, old.loader), first, oldLast, added: newLast - first + 1 };
  if (edit.fragment.lineStarts.length !== edit.added + (newEnd <= text.length ? 1 : 0)) return null;
  if (!newLinesStandAlone(edit)) return null;
  return spliced(edit, text, from);
}

/** Whether no statement reaches into lines `first` to `oldLast` from before them, or out of them after. */
function oldLinesStandAlone(old: FileReading, first: number, oldLast: number): boolean {
  if (old.lines[first]?.kind === "continuation" || old.lines[oldLast + 1]?.kind === "continuation") return false;
  // A line not read as an assignment, before the edit or in what it
  // replaces, may still open a quote that runs on (the shell reads it as a
  // command), and a quote left open stops some loaders reading on at all.
  const reachesOn = (problem: LineProblem) =>
    problem.reason === "unclosedQuote" || QUOTE_OR_ESCAPE.test(lineOf(old, problem.line));
  if (old.problems.some((problem) => problem.line <= oldLast && reachesOn(problem))) return false;
  // A backslash lets a line run on into the next (the shell's line
  // continuation) and a quoted value run past an escaped quote (Python).
  return first === 0 || !lineOf(old, first - 1).endsWith("\\");
}

/** Whether the new lines, read alone, read so within the file too: for every loader, then for the edit's own. */
function newLinesStandAlone(edit: EditedLines): boolean {
  const { fragment, added } = edit;
  // A value that runs on past the new lines joins the line after them.
  if (fragment.variables.some((variable) => variable.last >= added)) return false;
  for (const problem of fragment.problems) {
    if (problem.fatal || !LOCAL_REASONS.has(problem.reason)) return false;
    if (QUOTE_OR_ESCAPE.test(lineOf(fragment, problem.line))) return false;
  }
  return READERS[edit.before.loader].editStaysLocal?.(edit) ?? true;
}

/** The old reading with the edited lines' reading in their place, and what follows moved along. */
function spliced({ before: old, fragment: local, first, oldLast, added }: EditedLines, text: string, from: number): FileReading {
  const delta = text.length - old.text.length;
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
  const moved = (variable: Variable): Variable => shifted(variable, lineDelta);
  const placed = (variable: Variable): Variable => shifted(variable, first);
  const variables = [
    ...old.variables.slice(0, keptBefore),
    ...local.variables.map(placed),
    ...old.variables.slice(afterIndex).map(moved),
  ];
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

// Offsets count from a variable's first line, so moving one down or up
// changes its line numbers only, and typing within a line moves nothing.
// Written out field by field: a spread copy is several times slower.
function shifted(variable: Variable, lines: number): Variable {
  if (lines === 0) return variable;
  return {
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
}

function renumbered(line: LineReading, by: number): LineReading {
  return by !== 0 && (line.kind === "variable" || line.kind === "continuation") ? { ...line, index: line.index + by } : line;
}
