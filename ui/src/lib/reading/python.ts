// How python-dotenv (1.2) reads an env file, in its own steps. It reads
// binding after binding (parseBinding): blank space, an optional `export`, a
// key (parseKey), blanks, then "=" and a value (parseValue), an optional
// comment and the end of the line. A binding that breaks this shape is an
// error: it is skipped up to the end of the line where the reading stopped,
// and the next binding starts there.

import type { Assignment, LoaderParse, LoaderReader, ProblemReason, QuoteStyle } from "@/lib/reading/types";
import { BACKSLASH, DOUBLE_QUOTE, EQUALS, HASH, LINE_FEED, SINGLE_QUOTE, isPythonBlank, isPythonSpace } from "@/lib/reading/chars";

const EXPORT = "export";
const DOUBLE_ESCAPE = /\\[\\'"abfnrtv]/g;
const SINGLE_ESCAPE = /\\[\\']/g;
const DOUBLE_DECODED: Record<string, string> = {
  "\\": "\\",
  "'": "'",
  '"': '"',
  a: "\x07",
  b: "\b",
  f: "\f",
  n: "\n",
  r: "\r",
  t: "\t",
  v: "\v",
};
// What the loader expands: `${NAME}` or `${NAME:-default}`, in any value.
const EXPANDS = /\$\{[^}:]*(?::-[^}]*)?\}/;

// The ASCII characters that end a bare key: "=", "#" and blank space. A
// table, because it is asked for every character of every key.
const ENDS_KEY_ASCII = new Uint8Array(0x80);
for (let code = 0; code < 0x80; code++) {
  if (code === EQUALS || code === HASH || isPythonSpace(code)) ENDS_KEY_ASCII[code] = 1;
}

/** The text and how far the loader has read it. */
class Reader {
  pos = 0;
  constructor(readonly text: string) {}

  hasNext(): boolean {
    return this.pos < this.text.length;
  }

  peek(): number {
    return this.text.charCodeAt(this.pos);
  }

  /** Past blanks within the line (`[^\S\r\n]*`). */
  skipBlanks(): void {
    const { text } = this;
    let pos = this.pos;
    while (pos < text.length && isPythonBlank(text.charCodeAt(pos))) pos++;
    this.pos = pos;
  }

  /** Past blank space, line ends too (`\s*`). */
  skipSpace(): void {
    const { text } = this;
    let pos = this.pos;
    while (pos < text.length && isPythonSpace(text.charCodeAt(pos))) pos++;
    this.pos = pos;
  }

  /** The line feed at or after the reading position, or the text's length. */
  lineBreak(): number {
    return lineBreak(this.text, this.pos);
  }
}

interface Key {
  name: string;
  start: number;
  end: number;
}

interface Value {
  value: string;
  start: number;
  end: number;
  quote: QuoteStyle;
}

export const readPython: LoaderReader = (source) => {
  // Python opens the file with universal newlines: every carriage return
  // reaches the parser as a line feed, inside quotes too. One character for
  // one keeps the offsets.
  const reader = new Reader(source.includes("\r") ? source.replaceAll("\r", "\n") : source);
  const parse: LoaderParse = { assignments: [], problems: [] };
  while (reader.hasNext()) parseBinding(reader, parse);
  return parse;
};

function parseBinding(reader: Reader, parse: LoaderParse): void {
  reader.skipSpace();
  if (!reader.hasNext()) return;
  const start = reader.pos;
  const hasExport = parseExport(reader);
  if (reader.peek() === HASH) {
    // A comment line: no key, no value.
    reader.pos = reader.lineBreak() + 1;
    return;
  }
  const key = parseKey(reader);
  if (key === null) return skipBinding(reader, parse, start, "notAnAssignment", null);
  reader.skipBlanks();
  let value: Value | null = null;
  if (reader.peek() === EQUALS) {
    reader.pos++;
    reader.skipBlanks();
    value = parseValue(reader);
    if (value === null) return skipBinding(reader, parse, start, "unclosedQuote", key);
  }
  if (!parseEndOfLine(reader)) return skipBinding(reader, parse, start, endFailure(reader.text, key, value), key);
  if (value === null) {
    // A key without "=": the loader keeps it without a value and sets nothing.
    parse.problems.push({ at: key.start, reason: "noEquals", fatal: false, key: key.name });
    return;
  }
  parse.assignments.push(assignment(key, value, hasExport));
}

function parseExport(reader: Reader): boolean {
  const { text, pos } = reader;
  if (!text.startsWith(EXPORT, pos) || !isPythonBlank(text.charCodeAt(pos + EXPORT.length))) return false;
  reader.pos += EXPORT.length;
  reader.skipBlanks();
  return true;
}

/** A key in single quotes, which may hold anything but a quote, or a run of anything but "=", "#" and blank space; null when there is none. */
function parseKey(reader: Reader): Key | null {
  const { text, pos } = reader;
  if (reader.peek() === SINGLE_QUOTE) {
    const close = text.indexOf("'", pos + 1);
    if (close <= pos + 1) return null;
    reader.pos = close + 1;
    return { name: text.slice(pos + 1, close), start: pos + 1, end: close };
  }
  const n = text.length;
  let end = pos;
  while (end < n) {
    const code = text.charCodeAt(end);
    if (code < 0x80 ? ENDS_KEY_ASCII[code] === 1 : isPythonSpace(code)) break;
    end++;
  }
  if (end === pos) return null;
  reader.pos = end;
  return { name: text.slice(pos, end), start: pos, end };
}

/** A quoted value with its escapes decoded, or a bare one; null when its quote is never closed. */
function parseValue(reader: Reader): Value | null {
  const first = reader.peek();
  if (first === SINGLE_QUOTE || first === DOUBLE_QUOTE) return parseQuotedValue(reader, first);
  return parseUnquotedValue(reader);
}

function parseQuotedValue(reader: Reader, quote: number): Value | null {
  const { text, pos: open } = reader;
  const close = closingQuote(text, open, quote);
  if (close === -1) return null;
  reader.pos = close + 1;
  const inner = text.slice(open + 1, close);
  if (quote === SINGLE_QUOTE) {
    const value = inner.includes("\\") ? inner.replace(SINGLE_ESCAPE, (escape) => escape[1]!) : inner;
    return { value, start: open, end: close + 1, quote: "single" };
  }
  const value = inner.includes("\\") ? inner.replace(DOUBLE_ESCAPE, (escape) => DOUBLE_DECODED[escape[1]!]!) : inner;
  return { value, start: open, end: close + 1, quote: "double" };
}

/** The rest of the line up to the first "#" that follows blank space, without blank space at its end. */
function parseUnquotedValue(reader: Reader): Value {
  const { text, pos: start } = reader;
  const end = reader.lineBreak();
  let valueEnd = end;
  for (let i = start + 1; i < end; i++) {
    if (text.charCodeAt(i) === HASH && isPythonSpace(text.charCodeAt(i - 1))) {
      valueEnd = i;
      break;
    }
  }
  while (valueEnd > start && isPythonSpace(text.charCodeAt(valueEnd - 1))) valueEnd--;
  reader.pos = end;
  return { value: text.slice(start, valueEnd), start, end: valueEnd, quote: "none" };
}

/** An optional comment, then blanks and the end of the line; false when something else follows. */
function parseEndOfLine(reader: Reader): boolean {
  reader.skipBlanks();
  if (reader.peek() === HASH) reader.pos = reader.lineBreak();
  if (!reader.hasNext()) return true;
  if (reader.peek() !== LINE_FEED) return false;
  reader.pos++;
  return true;
}

// Why a binding whose line goes on after its key or value is skipped: text
// after a closing quote, a blank inside a key that "=" follows, or anything
// else that is no binding.
function endFailure(text: string, key: Key, value: Value | null): ProblemReason {
  if (value !== null && value.quote !== "none") return "textAfterQuote";
  const blankInKey = value === null && isPythonBlank(text.charCodeAt(key.end)) && text.slice(key.end, lineBreak(text, key.end)).includes("=");
  return blankInKey ? "blankInKey" : "notAnAssignment";
}

/** The error: the binding is skipped, with the rest of the line where the reading stopped and one line end. */
function skipBinding(reader: Reader, parse: LoaderParse, start: number, reason: ProblemReason, key: Key | null): void {
  parse.problems.push({ at: start, reason, fatal: false, ...(key !== null ? { key: key.name } : {}) });
  const end = reader.lineBreak();
  reader.pos = end < reader.text.length ? end + 1 : reader.text.length;
}

function assignment(key: Key, value: Value, hasExport: boolean): Assignment {
  return {
    key: key.name,
    value: value.value,
    keyStart: key.start,
    keyEnd: key.end,
    valueStart: value.start,
    valueEnd: value.end,
    quote: value.quote,
    hasExport,
    expands: value.value.includes("${") && EXPANDS.test(value.value),
  };
}

// The line feed at or after `from`, or the text's length.
function lineBreak(text: string, from: number): number {
  const at = text.indexOf("\n", from);
  return at === -1 ? text.length : at;
}

// The loader's pattern reads a backslash and a quote as one piece and stops
// at the first quote not so paired. With none before the end of the text, it
// falls back to the quote of the last such pair; with none of those either
// the quote is never closed.
function closingQuote(text: string, open: number, quote: number): number {
  const n = text.length;
  let lastPaired = -1;
  let at = open + 1;
  while (at < n) {
    const code = text.charCodeAt(at);
    if (code === BACKSLASH && text.charCodeAt(at + 1) === quote) {
      lastPaired = at + 1;
      at += 2;
      continue;
    }
    if (code === quote) return at;
    at++;
  }
  return lastPaired;
}
