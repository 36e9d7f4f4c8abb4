// How Go's godotenv (1.5) reads an env file, in its own steps: the shared
// statement loop (./statements.ts) asks it to locate a key and extract a
// value. Any character it does not allow in a key fails the whole file, and
// so does a quote it never finds closed.

import type { LoaderReader, Problem, ProblemReason } from "@/lib/reading/types";
import {
  BACKSLASH,
  BYTE_ORDER_MARK,
  CARRIAGE_RETURN,
  COLON,
  DASH,
  DOT,
  DOUBLE_QUOTE,
  EQUALS,
  HASH,
  LINE_FEED,
  SINGLE_QUOTE,
  UNDERSCORE,
  isGoBlank,
  isLetterOrNumber,
  nextLineStart,
} from "@/lib/reading/chars";
import { readStatements, skipBlanks, trimEndGo, type KeyName, type StatementRules, type Unread, type VarValue } from "@/lib/reading/statements";

const EXPORT = "export";
// A value part the loader changes when it expands: `\$` (it drops the
// backslash) or `$` before an upper-case name, with "(" and "{" allowed in
// between. `$lower`, `${lower}` and a lone `$` stay as they are.
const EXPANDS = /\\\$|\$\(?\{?[A-Z0-9_]/;
// Double-quoted values: `\n` and `\r` become line ends, then a backslash
// before any character but "$" is dropped (`\$` is left to the expansion).
const ESCAPE = /\\[^\n]/g;
const DROP_BACKSLASH = /\\([^$])/g;

// The ASCII characters a key may hold: letters, digits, "_", "." and blanks.
// A table, because it is asked for every character of every key.
const KEY_ASCII = new Uint8Array(0x80);
for (let code = 0; code < 0x80; code++) {
  if (isGoBlank(code) || code === UNDERSCORE || code === DOT || isLetterOrNumber(code)) KEY_ASCII[code] = 1;
}

const GO: StatementRules = {
  // The key loop reads the mark's bytes and stops at the second one.
  firstStatement(text, problems) {
    if (text.charCodeAt(0) !== BYTE_ORDER_MARK) return 0;
    problems.push({ at: 0, reason: "byteOrderMark", fatal: true });
    return 1;
  },
  locateKeyName,
  extractVarValue,
};

export const readGo: LoaderReader = (text) => readStatements(text, GO);

/**
 * The key runs from after an optional `export` to the first "=" or ":",
 * blanks inside it kept; without either before the end of the file the key
 * is empty and the text itself becomes the value (the file loads, but sets
 * no variable of that name).
 */
function locateKeyName(text: string, start: number, followsQuote: boolean): KeyName | Unread {
  let keyStart = start;
  let hasExport = false;
  if (text.startsWith(EXPORT, start) && isGoBlank(text.charCodeAt(start + EXPORT.length))) {
    keyStart = skipBlanks(text, start + EXPORT.length);
    hasExport = true;
  }
  const end = keyEnd(text, keyStart);
  if (end === text.length) return { key: "", keyStart, valueStart: skipBlanks(text, keyStart), hasExport };
  const code = text.charCodeAt(end);
  if (code !== EQUALS && code !== COLON) return { problem: badKey(text, start, keyStart, end, followsQuote), next: nextLineStart(text, end) };
  return { key: trimEndGo(text.slice(keyStart, end)), keyStart, valueStart: skipBlanks(text, end + 1), hasExport };
}

/** Where the key that starts at `from` ends: at its separator, at a character no key may hold, or at the end of the text. */
function keyEnd(text: string, from: number): number {
  const n = text.length;
  for (let i = from; i < n; i++) {
    const code = text.charCodeAt(i);
    if (code === EQUALS || code === COLON) return i;
    if (code < 0x80) {
      if (KEY_ASCII[code] === 1) continue;
      return i;
    }
    const point = text.codePointAt(i)!;
    if (!keyBytesAllowed(point)) return i;
    if (point > 0xffff) i++;
  }
  return n;
}

// Why the key of the statement at `start` stops at `bad`: the line ends
// first (a key without "="), a dash, text after a closing quote, or any
// other character.
function badKey(text: string, start: number, keyStart: number, bad: number, followsQuote: boolean): Problem {
  const code = text.charCodeAt(bad);
  const reason: ProblemReason = followsQuote
    ? "textAfterQuote"
    : code === LINE_FEED
      ? "noEquals"
      : code === DASH
        ? "dashInKey"
        : "notAnAssignment";
  const problem: Problem = { at: code === LINE_FEED || followsQuote ? start : bad, reason, fatal: true };
  const named = trimEndGo(text.slice(keyStart, bad));
  if (reason === "noEquals" && named) problem.key = named;
  return problem;
}

function extractVarValue(text: string, valueStart: number, key: string): VarValue | Unread {
  const first = text.charCodeAt(valueStart);
  if (first === DOUBLE_QUOTE || first === SINGLE_QUOTE) return quotedValue(text, valueStart, key);
  return unquotedValue(text, valueStart);
}

/** A quoted value ends at the first quote of its kind that has no backslash before it. */
function quotedValue(text: string, open: number, key: string): VarValue | Unread {
  const quote = text.charCodeAt(open);
  const mark = text[open]!;
  let close = open + 1;
  for (;;) {
    close = text.indexOf(mark, close);
    if (close === -1 || text.charCodeAt(close - 1) !== BACKSLASH) break;
    close++;
  }
  if (close === -1) {
    return { problem: { at: open, reason: "unclosedQuote", fatal: true, ...(key ? { key } : {}) }, next: nextLineStart(text, open) };
  }
  // Every quote of that kind at either end goes, not just one pair.
  let from = open;
  let to = close;
  while (to > from && text.charCodeAt(to - 1) === quote) to--;
  while (from < to && text.charCodeAt(from) === quote) from++;
  const inner = text.slice(from, to);
  if (quote === SINGLE_QUOTE) return { value: inner, valueEnd: close + 1, quote: "single", expands: false, next: close + 1 };
  const value = inner.includes("\\") ? expandEscapes(inner) : inner;
  return { value, valueEnd: close + 1, quote: "double", expands: expands(value), next: close + 1 };
}

/**
 * A bare value ends at a line feed or a carriage return; its comment starts
 * at the last "#" that follows a blank, and blanks before it go too.
 */
function unquotedValue(text: string, valueStart: number): VarValue {
  const n = text.length;
  let lineEnd = valueStart;
  while (lineEnd < n) {
    const code = text.charCodeAt(lineEnd);
    if (code === LINE_FEED || code === CARRIAGE_RETURN) break;
    lineEnd++;
  }
  let valueEnd = lineEnd;
  for (let i = lineEnd - 1; i > valueStart; i--) {
    if (text.charCodeAt(i) === HASH && isGoBlank(text.charCodeAt(i - 1))) {
      valueEnd = i;
      break;
    }
  }
  while (valueEnd > valueStart && isGoBlank(text.charCodeAt(valueEnd - 1))) valueEnd--;
  const value = text.slice(valueStart, valueEnd);
  return { value, valueEnd, quote: "none", expands: expands(value), next: lineEnd };
}

function expands(value: string): boolean {
  return value.includes("$") && EXPANDS.test(value);
}

function expandEscapes(value: string): string {
  return value.replace(ESCAPE, unescapeOne).replace(DROP_BACKSLASH, "$1");
}

function unescapeOne(escape: string): string {
  if (escape === "\\n") return "\n";
  if (escape === "\\r") return "\r";
  return escape;
}

// The key loop looks at single bytes, each taken for the Latin-1 character of
// that number, so a character beyond ASCII passes only when every byte of its
// UTF-8 form is a Latin-1 letter, digit-like number or one of the two blanks.
function keyBytesAllowed(point: number): boolean {
  if (point < 0x800) return latin1KeyByte(0xc0 | (point >> 6)) && latin1KeyByte(0x80 | (point & 0x3f));
  if (point < 0x10000) {
    return (
      latin1KeyByte(0xe0 | (point >> 12)) &&
      latin1KeyByte(0x80 | ((point >> 6) & 0x3f)) &&
      latin1KeyByte(0x80 | (point & 0x3f))
    );
  }
  return (
    latin1KeyByte(0xf0 | (point >> 18)) &&
    latin1KeyByte(0x80 | ((point >> 12) & 0x3f)) &&
    latin1KeyByte(0x80 | ((point >> 6) & 0x3f)) &&
    latin1KeyByte(0x80 | (point & 0x3f))
  );
}

function latin1KeyByte(byte: number): boolean {
  if (byte >= 0xc0) return byte !== 0xd7 && byte !== 0xf7;
  switch (byte) {
    case 0x85: // blanks
    case 0xa0:
    case 0xaa: // ª µ º
    case 0xb5:
    case 0xba:
    case 0xb2: // ² ³ ¹ ¼ ½ ¾
    case 0xb3:
    case 0xb9:
    case 0xbc:
    case 0xbd:
    case 0xbe:
      return true;
    default:
      return false;
  }
}
