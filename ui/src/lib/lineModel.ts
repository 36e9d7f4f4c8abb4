// An env file's text as the page holds it: a list of lines, each line its
// own text, so a line an edit leaves alone keeps its bytes (blanks
// included). The page never says what a line is: what a program that loads
// the file makes of each line is the reading's business (lib/reading/).

/**
 * The lines of `text`, cut at line feeds as the core cuts a file: carriage
 * returns at a line's end are not part of it (the file's line ending is
 * kept apart, see withLineEnding). Every stretch between line feeds is a
 * line, so "A=1\n" gives "A=1" and "", and the empty text gives one line.
 */
export function textLines(text: string): string[] {
  const pieces = text.split("\n");
  if (!text.includes("\r")) return pieces;
  for (let index = 0; index < pieces.length; index++) {
    const piece = pieces[index]!;
    if (piece.endsWith("\r")) pieces[index] = piece.replace(/\r+$/, "");
  }
  return pieces;
}

/** The text of the lines, joined by single line feeds (none after the last). */
export function joinLines(lines: readonly string[]): string {
  return lines.join("\n");
}

/**
 * The file text for `text` whose lines end in single line feeds (the raw
 * editor's form): each line feed becomes `lineEnding`. A text area only ever
 * holds line feeds, so the page edits that form and converts when it saves,
 * keeping a CRLF file CRLF.
 */
export function withLineEnding(text: string, lineEnding: string): string {
  return lineEnding === "\r\n" ? text.replaceAll("\n", "\r\n") : text;
}

/** A text and its lines, as textLines gives them. */
export interface TextLines {
  text: string;
  lines: string[];
}

export function linesOfText(text: string): TextLines {
  return { text, lines: textLines(text) };
}

/**
 * linesOfText(text) after an edit of `earlier`: the lines that are the same
 * at the start and at the end are the very strings of `earlier`, so the
 * reading (which compares lists line by line) finds the lines an edit
 * changed by identity and reads only those again.
 */
export function relinesText(text: string, earlier: TextLines): TextLines {
  if (text === earlier.text) return earlier;
  const lines = textLines(text);
  const before = earlier.lines;
  const shorter = Math.min(lines.length, before.length);
  let head = 0;
  while (head < shorter && lines[head] === before[head]) {
    lines[head] = before[head]!;
    head++;
  }
  let tail = 0;
  while (tail < shorter - head && lines[lines.length - 1 - tail] === before[before.length - 1 - tail]) {
    lines[lines.length - 1 - tail] = before[before.length - 1 - tail]!;
    tail++;
  }
  return { text, lines };
}

// Locale-aware order of the default locale: letters alphabetically before
// case ("api_key" before "DATABASE_URL").
const collator = new Intl.Collator();

/** The page's order of keys, wherever keys are listed sorted. */
export function compareKeys(a: string, b: string): number {
  return collator.compare(a, b);
}
