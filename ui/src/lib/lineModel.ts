// The page's own model of an env file's text: a list of EnvLine records, one
// per line, turned into text and back. Every function is pure: the arguments
// are never changed, and a line that an edit leaves alone is passed through
// as the very same record. What the lines mean to a program that loads them
// is the reading's business (lib/reading/).

import type { EnvLine } from "@/lib/types";

// The page's whitespace: tab to carriage return, space, no-break space, the
// Unicode space separators, the two line/paragraph separators and the
// byte-order mark. Unlike the core's set it holds U+FEFF and lacks U+0085,
// so a line after a byte-order mark still reads as a variable here. Spelled
// out rather than left to `\s`, so the set does not move with the engine's
// Unicode version.
const WS_RANGES: readonly (readonly [number, number])[] = [
  [0x09, 0x0d],
  [0x20, 0x20],
  [0xa0, 0xa0],
  [0x1680, 0x1680],
  [0x2000, 0x200a],
  [0x2028, 0x2029],
  [0x202f, 0x202f],
  [0x205f, 0x205f],
  [0x3000, 0x3000],
  [0xfeff, 0xfeff],
];

function isWhitespace(code: number): boolean {
  if (code < 0x80) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  return WS_RANGES.some(([low, high]) => code >= low && code <= high);
}

const hex = (code: number) => `\\u${code.toString(16).padStart(4, "0")}`;
const WS = WS_RANGES.map(([low, high]) => (low === high ? hex(low) : `${hex(low)}-${hex(high)}`)).join("");
// "." (no s flag) stops at LF, CR, U+2028 and U+2029, and "$" (no m flag) is
// the end of the line only, so a stray carriage return makes the line unknown.
const KV = new RegExp(`^[${WS}]*(export[${WS}]+)?([A-Za-z_][A-Za-z0-9_]*)[${WS}]*=[${WS}]*(.*)$`);
const SEPARATOR = /\r?\n/;

/** The text of one line as the page holds it (the raw editor's form). */
export function lineText(line: EnvLine): string {
  switch (line.kind) {
    case "blank":
      return line.raw ?? "";
    case "comment":
    case "unknown":
      return line.raw ?? "";
    case "kv":
      if (line.raw) return line.raw;
      return `${line.hasExport ? "export " : ""}${line.key}=${line.value}`;
  }
}

/** The text of the lines, joined by single line feeds (none after the last). */
export function serializeLines(lines: readonly EnvLine[]): string {
  return lines.map(lineText).join("\n");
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

function parseLine(line: string): EnvLine {
  let start = 0;
  while (start < line.length && isWhitespace(line.charCodeAt(start))) start += 1;
  if (start === line.length) return line === "" ? { kind: "blank" } : { kind: "blank", raw: line };
  const first = line[start];
  if (first === "#" || first === ";") return { kind: "comment", raw: line };
  const match = KV.exec(line);
  if (match) {
    return { kind: "kv", key: match[2]!, value: match[3]!, hasExport: match[1] !== undefined, raw: line };
  }
  return { kind: "unknown", raw: line };
}

/**
 * The lines of a document as the core sent them, each blank line given the
 * blanks it holds in `text` (the line cut as the core cuts it: at line
 * feeds, trailing carriage returns dropped). The core's records carry no text
 * for a blank line; without it, a line of blanks would be written back empty.
 */
export function withBlankText(lines: readonly EnvLine[], text: string): EnvLine[] {
  const pieces = text.split("\n");
  return lines.map((line, index) => {
    if (line.kind !== "blank") return line;
    const raw = pieces[index]?.replace(/\r+$/, "") ?? "";
    return raw === "" ? line : { kind: "blank", raw };
  });
}

/**
 * Cuts text at "\r\n" and "\n" into classified lines. Every stretch between
 * separators is a line, so "A=1\n" gives a "kv" and a trailing "blank", and
 * the empty text gives one "blank".
 */
export function parseRawText(text: string): EnvLine[] {
  return parseText(text).lines;
}

/** A text with its lines, as parseRawText gives them, and the pieces it was split into. */
export interface ParsedText {
  text: string;
  pieces: string[];
  lines: EnvLine[];
}

export function parseText(text: string): ParsedText {
  const pieces = text.split(SEPARATOR);
  return { text, pieces, lines: pieces.map(parseLine) };
}

/**
 * parseRawText(text) after an edit of `earlier`: the lines that are the same
 * at the start and at the end are taken over from `earlier` (the same
 * records), and only the lines between them are parsed. An edit while typing
 * touches a line or two of a long file, so this parses a line or two.
 */
export function reparseText(text: string, earlier: ParsedText): ParsedText {
  if (text === earlier.text) return earlier;
  const pieces = text.split(SEPARATOR);
  const before = earlier.pieces;
  const shorter = Math.min(pieces.length, before.length);
  let head = 0;
  while (head < shorter && pieces[head] === before[head]) head++;
  let tail = 0;
  while (tail < shorter - head && pieces[pieces.length - 1 - tail] === before[before.length - 1 - tail]) tail++;
  const lines = [
    ...earlier.lines.slice(0, head),
    ...pieces.slice(head, pieces.length - tail).map(parseLine),
    ...earlier.lines.slice(before.length - tail),
  ];
  return { text, pieces, lines };
}

// Locale-aware order of the default locale: letters alphabetically before
// case ("api_key" before "DATABASE_URL").
const collator = new Intl.Collator();

/** The page's order of keys, wherever keys are listed sorted. */
export function compareKeys(a: string, b: string): number {
  return collator.compare(a, b);
}
