// Where things stand in a file's reading: a variable's offsets in the text,
// the line that holds an offset, the text of a line or a run of lines.

import type { FileReading, Variable } from "@/lib/reading/types";

/** The offsets of `variable`'s key and written value in `reading.text`. */
export function at(
  reading: FileReading,
  variable: Variable,
): { keyStart: number; keyEnd: number; valueStart: number; valueEnd: number } {
  const start = reading.lineStarts[variable.first]!;
  return {
    keyStart: start + variable.keyStart,
    keyEnd: start + variable.keyEnd,
    valueStart: start + variable.valueStart,
    valueEnd: start + variable.valueEnd,
  };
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

/** Where lines `first` to `last` start and end in the text (the end before the line feed after them). */
export function lineSpan(reading: FileReading, first: number, last: number): [number, number] {
  const next = reading.lineStarts[last + 1];
  return [reading.lineStarts[first]!, next === undefined ? reading.text.length : next - 1];
}

/** The text of the lines `variable` spans. */
export function variableText(reading: FileReading, variable: Variable): string {
  return reading.text.slice(...lineSpan(reading, variable.first, variable.last));
}

/** The text of line `index`. */
export function lineOf(reading: FileReading, index: number): string {
  return reading.text.slice(...lineSpan(reading, index, index));
}
