// How Docker Compose reads an `env_file`. It reads statement after statement
// as godotenv does, from which it grew (the shared loop: ./statements.ts),
// with rules of its own: a key may hold "-", "[" and "]", a key on its own
// line takes its value from the environment, a bare value keeps a tab
// before "#", double-quoted values know more escapes, and `$` references are
// checked as it reads: one it cannot parse fails the whole file.

import type { LoaderReader, Problem } from "@/lib/reading/types";
import {
  BACKSLASH,
  BYTE_ORDER_MARK,
  COLON,
  DASH,
  DOLLAR,
  DOT,
  DOUBLE_QUOTE,
  EQUALS,
  LEFT_BRACE,
  LEFT_BRACKET,
  LINE_FEED,
  PLUS,
  QUESTION_MARK,
  RIGHT_BRACE,
  RIGHT_BRACKET,
  SINGLE_QUOTE,
  UNDERSCORE,
  isAsciiDigit,
  isAsciiLetter,
  isGoBlank,
  isLetterOrNumber,
  lineEnd,
  nextLineStart,
} from "@/lib/reading/chars";
import { readStatements, skipBlanks, trimEndGo, type KeyName, type StatementRules, type Unread, type VarValue } from "@/lib/reading/statements";

// "export" and at least one blank, line feeds included.
const EXPORT = /export[\t\n\f\r ]+/y;
// The escapes of a double-quoted value: one letter, `\$`, `\"`, `\\`, or
// "\0" with up to three digits (an octal byte when they make one).
const ESCAPE = /\\(?:[abcfnrtv$"\\]|0[0-9]{0,3})/g;
const OCTAL_BYTE = /^[0-7]{3}$/;

// The ASCII characters a key may hold: letters, digits, "_", ".", "-", "["
// and "]", and blanks (refused once the key is read). A table, because it
// is asked for every character of every key.
const KEY_ASCII = new Uint8Array(0x80);
for (let code = 0; code < 0x80; code++) {
  const other = code === UNDERSCORE || code === DOT || code === DASH || code === LEFT_BRACKET || code === RIGHT_BRACKET;
  if (isGoBlank(code) || other || isLetterOrNumber(code)) KEY_ASCII[code] = 1;
}

const COMPOSE: StatementRules = {
  // A byte order mark is dropped before reading.
  firstStatement: (text) => (text.charCodeAt(0) === BYTE_ORDER_MARK ? 1 : 0),
  locateKeyName,
  extractVarValue,
};

export const readCompose: LoaderReader = (text) => readStatements(text, COMPOSE);

/**
 * The key runs from after an optional `export` to "=", ":" or the end of its
 * line; without any of them before the end of the file the key is empty and
 * the text becomes the value of that empty name.
 */
function locateKeyName(text: string, start: number, followsQuote: boolean): KeyName | Unread {
  const notAKey = followsQuote ? "textAfterQuote" : "notAnAssignment";
  let keyStart = start;
  let hasExport = false;
  EXPORT.lastIndex = start;
  if (EXPORT.test(text)) {
    keyStart = skipBlanks(text, start + "export".length);
    hasExport = true;
  }
  const end = keyEnd(text, keyStart);
  if (end === text.length) return { key: "", keyStart, valueStart: skipBlanks(text, keyStart), hasExport };
  const code = text.charCodeAt(end);
  if (code !== EQUALS && code !== COLON && code !== LINE_FEED) {
    return { problem: { at: followsQuote ? start : end, reason: notAKey, fatal: true }, next: nextLineStart(text, end) };
  }
  const key = trimEndGo(text.slice(keyStart, end));
  if (key.includes(" ")) return { problem: { at: keyStart, reason: "blankInKey", fatal: true, key }, next: nextLineStart(text, keyStart) };
  if (code === LINE_FEED) {
    // A key alone on its line: its value comes from the environment.
    const problem: Problem = key ? { at: keyStart, reason: "noEquals", fatal: false, key } : { at: start, reason: notAKey, fatal: false };
    return { problem, next: end + 1 };
  }
  return { key, keyStart, valueStart: skipBlanks(text, end + 1), hasExport };
}

/**
 * Where the key that starts at `from` ends: at "=", ":" or a line feed, at a
 * character no key may hold, or at the end of the text. Blanks inside it
 * are passed over here and refused once it is read.
 */
function keyEnd(text: string, from: number): number {
  const n = text.length;
  for (let i = from; i < n; i++) {
    const code = text.charCodeAt(i);
    if (code === EQUALS || code === COLON || code === LINE_FEED) return i;
    if (code < 0x80) {
      if (KEY_ASCII[code] === 1) continue;
      return i;
    }
    const point = text.codePointAt(i)!;
    if (!isGoBlank(point) && !isLetterOrNumber(point)) return i;
    if (point > 0xffff) i++;
  }
  return n;
}

function extractVarValue(text: string, valueStart: number, key: string): VarValue | Unread {
  const first = text.charCodeAt(valueStart);
  if (first === DOUBLE_QUOTE || first === SINGLE_QUOTE) return quotedValue(text, valueStart, key);
  return unquotedValue(text, valueStart, key);
}

function quotedValue(text: string, open: number, key: string): VarValue | Unread {
  const quote = text.charCodeAt(open);
  const scanned = scanQuoted(text, open, quote);
  if (scanned === null) {
    return { problem: { at: open, reason: "unclosedQuote", fatal: true, ...(key ? { key } : {}) }, next: nextLineStart(text, open) };
  }
  const valueEnd = scanned.close + 1;
  if (quote === SINGLE_QUOTE) return { value: scanned.chars, valueEnd, quote: "single", expands: false, next: valueEnd };
  // `\$` is the loader's way of writing a literal "$" (it turns it into "$$"
  // for the expansion); the value shows it as written.
  const value = decodeEscapes(scanned.chars, true);
  const extracted: VarValue = { value, valueEnd, quote: "double", expands: false, next: valueEnd };
  return expanded(extracted, decodeEscapes(scanned.chars, false), open, key);
}

/** A bare value runs to the end of its line, or to a blank and "#"; blanks at its end go. */
function unquotedValue(text: string, valueStart: number, key: string): VarValue {
  const end = lineEnd(text, valueStart);
  let written = text.slice(valueStart, end);
  const comment = written.indexOf(" #");
  if (comment !== -1) written = written.slice(0, comment);
  const value = trimEndGo(written);
  return expanded({ value, valueEnd: valueStart + value.length, quote: "none", expands: false, next: end + 1 }, value, valueStart, key);
}

/**
 * `extracted`, with what the loader's expansion makes of `template`: whether
 * it replaces anything, and a reference it cannot parse, which fails the
 * file whatever the environment holds.
 */
function expanded(extracted: VarValue, template: string, valueStart: number, key: string): VarValue {
  if (!template.includes("$")) return extracted;
  const checked = checkTemplate(template);
  extracted.expands = checked.expands;
  if (checked.invalid) extracted.problem = { at: valueStart, reason: "notAnAssignment", fatal: true, ...(key ? { key } : {}) };
  return extracted;
}

// The closing quote is the first one without a backslash before it. A
// backslash before the quote is dropped; any other backslash is kept with
// the character after it, which it shields (so `\\` stays two characters).
function scanQuoted(text: string, open: number, quote: number): { close: number; chars: string } | null {
  const n = text.length;
  let chars = "";
  let run = open + 1;
  let at = open + 1;
  while (at < n) {
    const code = text.charCodeAt(at);
    if (code === BACKSLASH) {
      if (at + 1 >= n) return null;
      if (text.charCodeAt(at + 1) === quote) {
        chars += text.slice(run, at) + text[at + 1];
        at += 2;
        run = at;
      } else {
        at += 2;
      }
      continue;
    }
    if (code === quote) return { close: at, chars: chars + text.slice(run, at) };
    at++;
  }
  return null;
}

function decodeEscapes(chars: string, keepDollar: boolean): string {
  if (!chars.includes("\\")) return chars;
  return chars.replace(ESCAPE, (escape) => {
    switch (escape[1]) {
      case "a":
        return "\x07";
      case "b":
        return "\b";
      case "f":
        return "\f";
      case "n":
        return "\n";
      case "r":
        return "\r";
      case "t":
        return "\t";
      case "v":
        return "\v";
      case '"':
        return '"';
      case "\\":
        return "\\";
      case "$":
        return keepDollar ? escape : "$$";
      case "0": {
        // "\0" is dropped and the digits read as an octal byte; when they do
        // not make one, the backslash and digits stay.
        const digits = escape.slice(2);
        if (OCTAL_BYTE.test(digits)) {
          const byte = parseInt(digits, 8);
          if (byte <= 0xff) return String.fromCharCode(byte);
        }
        return "\\" + digits;
      }
      default:
        return escape; // "\c" is not an escape after all
    }
  });
}

function isNameStart(code: number): boolean {
  return code === UNDERSCORE || isAsciiLetter(code);
}

function isNameChar(code: number): boolean {
  return isNameStart(code) || isAsciiDigit(code);
}

/**
 * What the loader's expansion makes of a value: whether it replaces anything
 * (`$$`, `$NAME`, `${NAME…}`) and whether it meets a `${` it cannot parse,
 * which fails the file whatever the environment holds.
 */
function checkTemplate(value: string): { expands: boolean; invalid: boolean } {
  let expands = false;
  let at = value.indexOf("$");
  while (at !== -1) {
    const next = value.charCodeAt(at + 1);
    if (next === DOLLAR || isNameStart(next)) {
      expands = true;
      at = value.indexOf("$", at + 2);
      continue;
    }
    if (next !== LEFT_BRACE) {
      at = value.indexOf("$", at + 1);
      continue;
    }
    const end = bracedEnd(value, at);
    if (end === -1) return { expands: true, invalid: true };
    expands = true;
    at = value.indexOf("$", end + 1);
  }
  return { expands, invalid: false };
}

// Where the `${` at `dollar` ends: a name, then "}" or an operator (":-",
// "-", ":?", "?", ":+", "+") and a later "}" on the same line; -1 when it
// is none of these.
function bracedEnd(value: string, dollar: number): number {
  let name = dollar + 2;
  if (!isNameStart(value.charCodeAt(name))) return -1;
  name++;
  while (isNameChar(value.charCodeAt(name))) name++;
  if (value.charCodeAt(name) === RIGHT_BRACE) return name;
  let operator = name;
  if (value.charCodeAt(operator) === COLON) operator++;
  const sign = value.charCodeAt(operator);
  if (sign !== DASH && sign !== PLUS && sign !== QUESTION_MARK) return -1;
  const lineStop = value.indexOf("\n", operator);
  const stop = lineStop === -1 ? value.length : lineStop;
  const last = value.lastIndexOf("}", stop - 1);
  return last > operator ? closingBrace(value, dollar, last) : -1;
}

// Where the reference that starts at `dollar` ends: its first balanced "}"
// (a "{" also passes over the character after it), else the last "}" the
// loader's pattern took.
function closingBrace(value: string, dollar: number, last: number): number {
  let open = 0;
  for (let i = dollar; i <= last; i++) {
    const code = value.charCodeAt(i);
    if (code === RIGHT_BRACE) {
      open--;
      if (open === 0) return i;
    }
    if (code === LEFT_BRACE) {
      open++;
      i++;
    }
  }
  return last;
}

/**
 * The text the loader's expansion runs on for a double-quoted value written
 * as `written` (its quotes included): escapes decoded, `\$` as `$$`.
 */
export function doubleQuotedTemplate(written: string): string {
  const scanned = scanQuoted(written, 0, DOUBLE_QUOTE);
  return scanned === null ? written : decodeEscapes(scanned.chars, false);
}
