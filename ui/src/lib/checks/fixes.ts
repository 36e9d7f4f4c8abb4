// The fixes the problems list offers, each one edit of the file's lines. A
// fix is offered only when it does what it says: each is tried and the result
// read back by the loaders before the button is shown, and a tidy-up that
// would change any value any loader reads is not made at all.

import type { CheckContext, FileProblem, FixId } from "@/lib/checks/types";
import { EQUALS_WITH_BLANKS, TRAILING_BLANKS, insideValue } from "@/lib/checks/lines";
import { lineOf, readLines, readText, valueMap, type FileReading, type LoaderId } from "@/lib/reading/reading";
import { CHECKED_LOADERS, keepLastOf, setValue, writeValue } from "@/lib/reading/writeBack";

const BYTE_ORDER_MARK = "\ufeff";
// What an unquoted value is written as: the text after "=", up to a comment
// that follows a blank.
const WRITTEN_VALUE = /^([^=]*=[ \t]*)(.*?)((?:[ \t]+#.*)?[ \t]*)$/;

/**
 * The fix offered for `problem`, if one can be made. Cheap enough to ask for
 * every problem: only the line concerned is tried here; applyFix checks the
 * whole result again.
 */
export function fixFor(problem: FileProblem, lines: readonly string[], loader: LoaderId, context: CheckContext): FixId | null {
  const candidate = candidateFix(problem, context);
  if (candidate === "quoteValue") return quotedForm(readLines(lines, loader), problem.line, loader) ? candidate : null;
  if (candidate === "trimTrailingBlanks") {
    const reading = readLines(lines, loader);
    const text = lineOf(reading, problem.line);
    const trimmed = trimEnd(reading, problem.line, text);
    return trimmed !== text && sameLineReading(text, trimmed) ? candidate : null;
  }
  if (candidate === "addEquals") {
    const text = lines[problem.line];
    if (text === undefined || text.includes("=")) return null;
    return isOneWord(text) && addEquals(lines, problem.line) ? candidate : "commentOut";
  }
  return candidate;
}

/**
 * The fixes offered beside the first one: a line without "=" can always be
 * commented out or removed ("Add \"=\"" is offered first only for a line of
 * one word, which reads as a name with an empty value).
 */
export function moreFixesFor(fix: FixId | null): FixId[] {
  if (fix === "addEquals") return ["commentOut", "removeLine"];
  if (fix === "commentOut") return ["removeLine"];
  return [];
}

// One word, perhaps after "export" and before a comment: a name whose "=" is missing.
const ONE_WORD = /^[ \t\ufeff]*(?:export[ \t]+)?[^\s=#]+[ \t]*(?:#.*)?$/;
const isOneWord = (text: string | undefined) => text !== undefined && ONE_WORD.test(text);

function candidateFix(problem: FileProblem, context: CheckContext): FixId | null {
  switch (problem.check) {
    case "loadersDiffer":
      return "quoteValue";
    case "duplicate":
      return "keepLast";
    case "noEquals":
      return "addEquals";
    case "secretInExample":
      return context.example ? "usePlaceholder" : null;
    case "refused":
      if (problem.reason === "byteOrderMark") return "removeByteOrderMark";
      if (problem.reason === "noEquals" || problem.reason === "notAnAssignment") return "addEquals";
      return null;
    case "trailingBlanks":
      return "trimTrailingBlanks";
    default:
      return null;
  }
}

/** A value that says what belongs in its place: `replace-with-stripe-secret-key` for STRIPE_SECRET_KEY. */
export function placeholderFor(key: string): string {
  const words = key.toLowerCase().split(/[^a-z0-9]+/).filter((word) => word !== "");
  return ["replace", "with", ...words].join("-");
}

/** The lines with `fix` applied for `problem`; null when it cannot be made or would not do what it says. */
export function applyFix(fix: FixId, problem: FileProblem, lines: readonly string[], loader: LoaderId): string[] | null {
  switch (fix) {
    case "quoteValue":
      return quoteValue(lines, problem.line, loader);
    case "keepLast":
      return problem.key === undefined ? null : keepLast(lines, problem.key, loader);
    case "addEquals":
      return addEquals(lines, problem.line);
    case "commentOut":
      return lines[problem.line] === undefined ? null : replaceLine(lines, problem.line, `# ${lines[problem.line]!}`);
    case "removeLine":
      return lines[problem.line] === undefined ? null : lines.filter((_, index) => index !== problem.line);
    case "usePlaceholder":
      return problem.key === undefined ? null : (setValue(lines, problem.key, placeholderFor(problem.key), loader)?.lines ?? null);
    case "removeByteOrderMark":
      return removeByteOrderMark(lines);
    case "trimTrailingBlanks":
      return tidy(lines, loader, (reading, index, text) => (index === problem.line ? trimEnd(reading, index, text) : text));
    case "fixAllStyle":
      return fixAllStyle(lines, loader);
  }
}

/**
 * The line `line` with its unquoted value put between quotes (double where
 * it can) so that every checked loader reads the text written after "=";
 * null when there is no such form.
 */
function quotedForm(reading: FileReading, line: number, loader: LoaderId): { text: string; value: string } | null {
  const variable = reading.variables.find((candidate) => candidate.first === line);
  if (!variable || variable.quote !== "none" || variable.first !== variable.last) return null;
  const parts = WRITTEN_VALUE.exec(lineOf(reading, line));
  if (!parts) return null;
  const [, prefix, value, suffix] = parts as unknown as [string, string, string, string];
  if (value === "" || /^['"`]/.test(value)) return null;
  const written = writeValue(variable.key, value, loader, prefix, suffix, "double");
  return written?.portable ? { text: written.text, value } : null;
}

function quoteValue(lines: readonly string[], line: number, loader: LoaderId): string[] | null {
  const reading = readLines(lines, loader);
  const variable = reading.variables.find((candidate) => candidate.first === line);
  const form = quotedForm(reading, line, loader);
  if (!variable || !form) return null;
  const result = replaceLine(lines, line, form.text);
  const agreed = CHECKED_LOADERS.every((other) => valueMap(readLines(result, other)).get(variable.key) === form.value);
  return agreed ? result : null;
}

function keepLast(lines: readonly string[], key: string, loader: LoaderId): string[] | null {
  const before = valueMap(readLines(lines, loader)).get(key);
  const after = keepLastOf(lines, key, loader);
  const reading = readLines(after, loader);
  const left = reading.variables.filter((variable) => variable.key === key).length;
  return left === 1 && valueMap(reading).get(key) === before ? after : null;
}

function addEquals(lines: readonly string[], line: number): string[] | null {
  const text = lines[line];
  if (text === undefined) return null;
  const bare = /^([ \t\ufeff]*(?:export[ \t]+)?[^\s=#]+)(.*)$/.exec(text);
  if (!bare || text.includes("=")) return null;
  return replaceLine(lines, line, `${bare[1]}=${bare[2]}`);
}

function removeByteOrderMark(lines: readonly string[]): string[] | null {
  const text = lines[0];
  if (text === undefined || !text.startsWith(BYTE_ORDER_MARK)) return null;
  return replaceLine(lines, 0, text.slice(1));
}

function replaceLine(lines: readonly string[], index: number, text: string): string[] {
  const next = [...lines];
  next[index] = text;
  return next;
}

function trimEnd(reading: FileReading, index: number, text: string): string {
  if (insideValue(reading, index) || reading.lines[index]?.kind === "continuation") return text;
  return text.replace(TRAILING_BLANKS, "");
}

/**
 * Trailing blanks trimmed, blanks around "=" removed, runs of blank lines
 * made one, and a line feed at the end of the file; each line's tidy-up is
 * kept only when no loader reads any value differently for it.
 */
function fixAllStyle(lines: readonly string[], loader: LoaderId): string[] | null {
  const spaced = tidy(lines, loader, (reading, index, text) => {
    const line = reading.lines[index];
    const trimmed = trimEnd(reading, index, text);
    if (line?.kind !== "variable") return trimmed;
    return trimmed.replace(EQUALS_WITH_BLANKS, "$1=");
  });
  let result = spaced ?? [...lines];
  // Runs of blank lines made one, blank as the loader reads them (never
  // inside a value: those are continuation lines).
  const reading = readLines(result, loader);
  const blank = (index: number) => reading.lines[index]?.kind === "blank";
  const kept = result.filter((_, index) => !(index > 0 && blank(index) && blank(index - 1)));
  if (sameValues(result, kept)) result = kept;
  // A line feed at the end: the lines end in an empty one.
  const last = result[result.length - 1];
  if (last !== undefined && readLines(result, loader).lines[result.length - 1]?.kind !== "blank") {
    const ended = [...result, ""];
    if (sameValues(result, ended)) result = ended;
  }
  return result.length === lines.length && result.every((record, index) => record === lines[index]) ? null : result;
}

/**
 * Each line rewritten by `change` where each loader reads that line alone the
 * same afterwards; null when nothing changes or the whole file would then be
 * read differently.
 */
function tidy(
  lines: readonly string[],
  loader: LoaderId,
  change: (reading: FileReading, index: number, text: string) => string,
): string[] | null {
  const reading = readLines(lines, loader);
  let result: string[] | null = null;
  for (let index = 0; index < lines.length; index++) {
    const text = lines[index]!;
    const next = change(reading, index, text);
    if (next === text || !sameLineReading(text, next)) continue;
    (result ??= [...lines])[index] = next;
  }
  return result && sameValues(lines, result) ? result : null;
}

/** Whether every checked loader reads the one line `after` as it reads `before`. */
function sameLineReading(before: string, after: string): boolean {
  return CHECKED_LOADERS.every((loader) => {
    const a = readText(before, loader);
    const b = readText(after, loader);
    return (
      (a.rejected === null) === (b.rejected === null) &&
      a.variables.length === b.variables.length &&
      a.variables.every((variable, index) => variable.key === b.variables[index]!.key && variable.value === b.variables[index]!.value)
    );
  });
}

/** Whether every checked loader reads the same keys and values (and refuses or loads alike) in both. */
function sameValues(before: readonly string[], after: readonly string[]): boolean {
  return CHECKED_LOADERS.every((loader) => {
    const a = readLines(before, loader);
    const b = readLines(after, loader);
    if ((a.rejected === null) !== (b.rejected === null)) return false;
    const va = valueMap(a);
    const vb = valueMap(b);
    if (va.size !== vb.size) return false;
    for (const [key, value] of va) if (vb.get(key) !== value) return false;
    return true;
  });
}
