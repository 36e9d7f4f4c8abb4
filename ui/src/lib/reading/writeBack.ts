// Writing a value back so that programs load exactly what was typed. A value
// goes into the file in the plainest form that every common loader reads back
// as that same text; each form is tried by reading it back with the loaders'
// own readings before it is accepted. Only the value's own text changes:
// `export`, the key, the spacing around "=" and an inline comment stay as they
// were, and every other line keeps its bytes.

import { textLines } from "@/lib/lineModel";
import {
  at,
  lineSpan,
  readAfterEdit,
  readLines,
  readText,
  rememberReading,
  valueMap,
  type FileReading,
  type Variable,
} from "@/lib/reading/reading";
import type { LoaderId, QuoteStyle } from "@/lib/reading/types";

/** Loaders whose reading a written value is checked against, beside the project's own. */
export const CHECKED_LOADERS: readonly LoaderId[] = ["node", "python", "go", "compose"];

export interface Written {
  lines: string[];
  /** Every checked loader reads the value as typed; false when only the project's loader does. */
  portable: boolean;
}

const QUOTE_CHAR: Record<Exclude<QuoteStyle, "none">, string> = { single: "'", double: '"', backtick: "`" };

/**
 * The ways `value` can be written, plainest first; `keep`, the style the
 * value had, comes first when it is quoted. A value with a line feed is best
 * kept between double quotes (read by every loader); the escaped forms and
 * backticks serve single loaders when no form serves them all.
 */
function forms(value: string, keep: QuoteStyle | null): string[] {
  const single = `'${value}'`;
  const double = `"${value}"`;
  const ordered = value.includes("\n") ? [double, single, value] : [value, single, double];
  const escaped = [
    `'${value.replace(/[\\']/g, "\\$&")}'`,
    `'${value.replace(/'/g, "\\'")}'`,
    `"${value.replace(/[\\"]/g, "\\$&")}"`,
    `"${value.replace(/[\\"$`]/g, "\\$&")}"`,
    `\`${value}\``,
    `'${value.replace(/'/g, "'\\''")}'`,
  ];
  const kept = keep && keep !== "none" ? [`${QUOTE_CHAR[keep]}${value}${QUOTE_CHAR[keep]}`] : [];
  return [...new Set([...kept, ...ordered, ...escaped])];
}

/** How `loader` reads a stretch of text that should be the one assignment of `key`; null when it is not. */
function soleAssignment(fragment: string, loader: LoaderId, key: string): Variable | null {
  const reading = readText(fragment, loader);
  if (reading.variables.length !== 1 || reading.problems.length > 0) return null;
  const variable = reading.variables[0]!;
  return variable.key === key ? variable : null;
}

/**
 * The text that puts `value` between `prefix` (the line up to the value) and
 * `suffix` (the rest of its last line), or null when `loader` cannot read any
 * form of it back exactly.
 */
export function writeValue(
  key: string,
  value: string,
  loader: LoaderId,
  prefix: string,
  suffix: string,
  keep: QuoteStyle | null = null,
): { text: string; portable: boolean } | null {
  // A comment right after a value only counts as one after a blank for most loaders.
  const tail = suffix === "" || /^[ \t]/.test(suffix) ? suffix : ` ${suffix}`;
  const others = CHECKED_LOADERS.filter((other) => other !== loader);
  let fallback: string | null = null;
  for (const form of forms(value, keep)) {
    const text = prefix + form + tail;
    const own = soleAssignment(text, loader, key);
    if (!own || own.value !== value) continue;
    const agreed = others.every((other) => {
      const read = soleAssignment(text, other, key);
      return read !== null && read.value === value && read.expands === own.expands;
    });
    if (agreed) return { text, portable: true };
    fallback ??= text;
  }
  return fallback === null ? null : { text: fallback, portable: false };
}

/** Every assignment of `key`, last first (so that replacing lines keeps the places of the earlier ones). */
function assignmentsOf(reading: FileReading, key: string): Variable[] {
  return reading.variables.filter((variable) => variable.key === key).reverse();
}

/**
 * Lines being edited together with their reading: each replacement reads
 * only the lines it wrote, and the reading of the result is remembered, so
 * the views do not read the whole file again after a keystroke.
 */
class Edit {
  lines: string[];
  constructor(
    lines: readonly string[],
    public reading: FileReading,
  ) {
    this.lines = [...lines];
  }

  /** Lines `first` to `last` (none when `last` is `first - 1`) replaced by `text`. */
  replace(first: number, last: number, text: string | null): void {
    const { reading } = this;
    const from = reading.lineStarts[first] ?? reading.text.length + 1;
    const next = reading.lineStarts[last + 1];
    const to = next === undefined ? reading.text.length : next - 1;
    const added = text === null ? [] : textLines(text);
    this.lines.splice(first, last - first + 1, ...added);
    // The text of the new lines, with the line feed that joins them to the rest.
    let newText: string;
    if (text === null) {
      newText = next === undefined ? reading.text.slice(0, Math.max(0, from - 1)) : reading.text.slice(0, from) + reading.text.slice(next);
    } else if (first >= reading.lineStarts.length) {
      newText = `${reading.text}\n${text}`;
    } else if (last < first) {
      newText = `${reading.text.slice(0, from)}${text}\n${reading.text.slice(from)}`;
    } else {
      newText = reading.text.slice(0, from) + text + reading.text.slice(to);
    }
    this.reading = readAfterEdit(reading, newText, first, last, first + added.length - 1);
  }

  done(portable = true): Written {
    rememberReading(this.lines, this.reading);
    return { lines: this.lines, portable };
  }
}

/**
 * `key` set to `value` on every line that assigns it, or added after the last
 * variable when none does. Null when `loader` cannot read the value back in
 * any form (nothing is written then).
 */
export function setValue(lines: readonly string[], key: string, value: string, loader: LoaderId): Written | null {
  const reading = readLines(lines, loader);
  const own = assignmentsOf(reading, key);
  if (own.length === 0) return addVariable(lines, key, value, loader);
  const edit = new Edit(lines, reading);
  let portable = true;
  for (const variable of own) {
    const [from, to] = lineSpan(reading, variable.first, variable.last);
    const { valueStart, valueEnd } = at(reading, variable);
    const prefix = reading.text.slice(from, valueStart);
    const suffix = reading.text.slice(valueEnd, to);
    const written = writeValue(key, value, loader, prefix, suffix, variable.quote);
    if (!written) return null;
    portable &&= written.portable;
    edit.replace(variable.first, variable.last, written.text);
  }
  return edit.done(portable);
}

/** The assignments of `key` but the last one removed (the one loaders use stays, with its lines). */
export function keepLastOf(lines: readonly string[], key: string, loader: LoaderId): string[] {
  const reading = readLines(lines, loader);
  const edit = new Edit(lines, reading);
  for (const variable of assignmentsOf(reading, key).slice(1)) edit.replace(variable.first, variable.last, null);
  return edit.done().lines;
}

/**
 * A new assignment of `key` after the last variable of the file (at the end
 * when it has none). Null when `loader` cannot read the value back.
 */
export function addVariable(
  lines: readonly string[],
  key: string,
  value: string,
  loader: LoaderId,
  hasExport = false,
): Written | null {
  const written = writeValue(key, value, loader, `${hasExport ? "export " : ""}${key}=`, "");
  if (!written) return null;
  const reading = readLines(lines, loader);
  const last = reading.variables.reduce((end, variable) => Math.max(end, variable.last), -1);
  const edit = new Edit(lines, reading);
  const at = last < 0 ? lines.length : last + 1;
  edit.replace(at, at - 1, written.text);
  return edit.done(written.portable);
}

/** The lines without any assignment of `key` (every line of a value spread over several). */
export function removeKey(lines: readonly string[], key: string, loader: LoaderId): string[] {
  const reading = readLines(lines, loader);
  const edit = new Edit(lines, reading);
  for (const variable of assignmentsOf(reading, key)) edit.replace(variable.first, variable.last, null);
  return edit.done().lines;
}

/** Every assignment of `key` renamed to `newKey`; values and everything else on their lines stay. */
export function renameKey(lines: readonly string[], key: string, newKey: string, loader: LoaderId): string[] {
  const reading = readLines(lines, loader);
  const edit = new Edit(lines, reading);
  for (const variable of assignmentsOf(reading, key)) {
    const [from, to] = lineSpan(reading, variable.first, variable.last);
    const { keyStart, keyEnd } = at(reading, variable);
    const text = reading.text.slice(from, keyStart) + newKey + reading.text.slice(keyEnd, to);
    edit.replace(variable.first, variable.last, text);
  }
  return edit.done().lines;
}

/**
 * renameKey, read back: null when `loader` would still read `key`, or would
 * read under `newKey` another value than `key` had (a key that was set
 * before is not judged: its assignments become one with the renamed ones).
 */
export function renameKeyReadBack(lines: readonly string[], key: string, newKey: string, loader: LoaderId): string[] | null {
  const before = valueMap(readLines(lines, loader));
  const renamed = renameKey(lines, key, newKey, loader);
  const after = valueMap(readLines(renamed, loader));
  if (after.has(key) || (!before.has(newKey) && after.get(newKey) !== before.get(key))) return null;
  return renamed;
}

/**
 * Whether a checked loader other than `loader` reads the assignment of `key`
 * in `fragment` (the lines it spans) differently, or not at all.
 */
export function othersReadDifferently(fragment: string, key: string, loader: LoaderId): boolean {
  const own = soleAssignment(fragment, loader, key);
  if (!own) return false;
  return CHECKED_LOADERS.some((other) => {
    if (other === loader) return false;
    const read = soleAssignment(fragment, other, key);
    return read === null || read.value !== own.value || read.expands !== own.expands;
  });
}
