// What the checks and the fixes both read off a line: whether its blanks
// belong to a value, and the shapes of blank and spaced lines.

import type { FileReading } from "@/lib/reading/reading";

export const BLANK = /^[ \t\f\v\u00a0\ufeff]*$/;
export const TRAILING_BLANKS = /[ \t]+$/;
/** The start of an assignment up to its "=": the part before it, then the blanks before and after it. */
export const EQUALS_WITH_BLANKS = /^([ \t]*(?:export[ \t]+)?[^\s=#]+)([ \t]*)=([ \t]*)/;

/** Whether line `index` holds part of a value spread over several lines (its blanks may be the value's). */
export function insideValue(reading: FileReading, index: number): boolean {
  const line = reading.lines[index];
  if (!line || (line.kind !== "variable" && line.kind !== "continuation")) return false;
  const variable = reading.variables[line.index]!;
  return variable.first !== variable.last && index < variable.last;
}
