// The page's own model of an env file: a list of EnvLine records, turned
// into text and back, compared, and edited. Every function is pure: the
// arguments are never changed, and a record that an operation leaves alone
// is passed through as the very same object (the table finds the row being
// edited by identity).

import type { EnvLine, KvLine } from "@/lib/types";

export type LineChange =
  | { key: string; change: "added"; after: string }
  | { key: string; change: "updated"; before: string; after: string }
  | { key: string; change: "removed"; before: string };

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

function lineText(line: EnvLine): string {
  switch (line.kind) {
    case "blank":
      return "";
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
  if (start === line.length) return { kind: "blank" };
  const first = line[start];
  if (first === "#" || first === ";") return { kind: "comment", raw: line };
  const match = KV.exec(line);
  if (match) {
    return { kind: "kv", key: match[2]!, value: match[3]!, hasExport: match[1] !== undefined, raw: line };
  }
  return { kind: "unknown", raw: line };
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

/** Key to value over the "kv" lines: the last value wins, the first position stays. */
export function kvMap(lines: readonly EnvLine[]): Map<string, string> {
  const map = new Map<string, string>();
  for (const line of lines) {
    if (line.kind === "kv") map.set(line.key, line.value);
  }
  return map;
}

// Locale-aware order of the default locale: letters alphabetically before
// case ("api_key" before "DATABASE_URL").
const collator = new Intl.Collator();

/** The page's order of keys, wherever keys are listed sorted. */
export function compareKeys(a: string, b: string): number {
  return collator.compare(a, b);
}

/** Variable changes from `base` to `current`, sorted by key (stable). */
export function diffLines(base: readonly EnvLine[], current: readonly EnvLine[]): LineChange[] {
  const before = kvMap(base);
  const after = kvMap(current);
  const changes: LineChange[] = [];
  for (const [key, oldValue] of before) {
    const newValue = after.get(key);
    if (newValue === undefined) changes.push({ key, change: "removed", before: oldValue });
    else if (newValue !== oldValue) changes.push({ key, change: "updated", before: oldValue, after: newValue });
  }
  for (const [key, newValue] of after) {
    if (!before.has(key)) changes.push({ key, change: "added", after: newValue });
  }
  return changes.sort((a, b) => compareKeys(a.key, b.key));
}

/**
 * Sets `key` to `value` on every "kv" line with that key (dropping their raw
 * text, so they are written from their fields); with no such line, inserts
 * one after the last "kv" line, or at the end when there is none.
 */
export function upsertVariable(lines: readonly EnvLine[], key: string, value: string): EnvLine[] {
  let replaced = false;
  const next = lines.map((line): EnvLine => {
    if (line.kind !== "kv" || line.key !== key) return line;
    replaced = true;
    return { kind: "kv", key: line.key, value, hasExport: line.hasExport };
  });
  if (replaced) return next;
  const added: KvLine = { kind: "kv", key, value, hasExport: false };
  let lastKv = -1;
  lines.forEach((line, index) => {
    if (line.kind === "kv") lastKv = index;
  });
  if (lastKv < 0) next.push(added);
  else next.splice(lastKv + 1, 0, added);
  return next;
}

/** The lines without any "kv" line of `key`. */
export function removeVariable(lines: readonly EnvLine[], key: string): EnvLine[] {
  return lines.filter((line) => line.kind !== "kv" || line.key !== key);
}

/** The "kv" lines, in order. */
export function kvLines(lines: readonly EnvLine[]): KvLine[] {
  return lines.filter((line): line is KvLine => line.kind === "kv");
}

/** Keys on more than one "kv" line, in the order of their second occurrence. */
export function duplicateKeys(lines: readonly EnvLine[]): string[] {
  const seen = new Map<string, number>();
  const duplicates: string[] = [];
  for (const line of lines) {
    if (line.kind !== "kv") continue;
    const count = (seen.get(line.key) ?? 0) + 1;
    seen.set(line.key, count);
    if (count === 2) duplicates.push(line.key);
  }
  return duplicates;
}

// The kv pattern again, with every stretch in a group of its own, so the
// raw editor can colour each part; it matches exactly the lines KV matches.
const KV_PARTS = new RegExp(
  `^([${WS}]*)(export[${WS}]+)?([A-Za-z_][A-Za-z0-9_]*)([${WS}]*)=([${WS}]*)(.*)$`,
);

/** Where the parts of one "kv" line stand, as offsets into the line (end exclusive). */
export type KvParts = {
  kind: "kv";
  /** The "export " prefix, with its trailing whitespace; absent without one. */
  exportAt?: readonly [number, number];
  key: readonly [number, number];
  equals: number;
  value: readonly [number, number];
};

/** One line of text classified as `parseRawText` does, with the parts of a "kv" line located. */
export type LineSyntax = { kind: "blank" | "comment" | "unknown" } | KvParts;

/** The line's kind by the same rules as `parseRawText`; for a "kv" line, where its parts are. */
export function lineSyntax(line: string): LineSyntax {
  const kind = parseLine(line).kind;
  if (kind !== "kv") return { kind };
  const match = KV_PARTS.exec(line)!;
  const [, lead, prefix, key, beforeEquals, afterEquals] = match as unknown as string[];
  let at = lead!.length;
  const parts: KvParts = { kind: "kv", key: [0, 0], equals: 0, value: [0, 0] };
  if (prefix !== undefined) {
    parts.exportAt = [at, at + prefix.length];
    at += prefix.length;
  }
  parts.key = [at, at + key!.length];
  at += key!.length + beforeEquals!.length;
  parts.equals = at;
  at += 1 + afterEquals!.length;
  parts.value = [at, line.length];
  return parts;
}
