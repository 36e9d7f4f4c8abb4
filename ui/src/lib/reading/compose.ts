// How Docker Compose reads an `env_file`. Like Go's godotenv, from which it
// grew, it reads statement after statement rather than line by line, so text
// after a closing quote is read as the next key; unlike it, a key may hold
// "-", "[" and "]", a key on its own line takes its value from the
// environment, a bare value keeps a tab before "#", and `$` references are
// checked as it reads: one it cannot parse fails the whole file.

import type { Assignment, LoaderReader, Problem, QuoteStyle } from "@/lib/reading/types";
import {
  BACKSLASH,
  BYTE_ORDER_MARK,
  LINE_FEED,
  hasLineFeed,
  isGoBlank,
  isLetterOrNumber,
  lineEnd,
  nextLineStart,
  statementStart,
  trimEndGo,
} from "@/lib/reading/chars";

// "export" and at least one blank, line feeds included.
const EXPORT = /export[\t\n\f\r ]+/y;
// The escapes of a double-quoted value: one letter, `\$`, `\"`, `\\`, or
// "\0" with up to three digits (an octal byte when they make one).
const ESCAPE = /\\(?:[abcfnrtv$"\\]|0[0-9]{0,3})/g;
const OCTAL_BYTE = /^[0-7]{3}$/;

export const readCompose: LoaderReader = (text) => {
  const assignments: Assignment[] = [];
  const problems: Problem[] = [];
  const n = text.length;
  // A byte order mark is dropped before reading.
  let pos = text.charCodeAt(0) === BYTE_ORDER_MARK ? 1 : 0;
  let afterQuote = -1;

  for (;;) {
    pos = statementStart(text, pos);
    if (pos >= n) break;
    const start = pos;
    const followsQuote = afterQuote !== -1 && !hasLineFeed(text, afterQuote, start);
    afterQuote = -1;
    const notAKey = followsQuote ? "textAfterQuote" : "notAnAssignment";

    let keyStart = start;
    let hasExport = false;
    EXPORT.lastIndex = start;
    if (EXPORT.test(text)) {
      keyStart = start + 6;
      while (keyStart < n && isGoBlank(text.charCodeAt(keyStart))) keyStart++;
      hasExport = true;
    }

    // The key runs to "=", ":" or the end of its line; blanks inside it are
    // passed over here and refused below.
    let separator = -1;
    let bad = -1;
    for (let i = keyStart; i < n; i++) {
      const point = text.codePointAt(i)!;
      if (point === 0x3d || point === 0x3a || point === LINE_FEED) {
        separator = i;
        break;
      }
      if (isGoBlank(point) || point === 0x5f || point === 0x2e || point === 0x2d || point === 0x5b || point === 0x5d) continue;
      if (!isLetterOrNumber(point)) {
        bad = i;
        break;
      }
      if (point > 0xffff) i++;
    }
    if (bad !== -1) {
      problems.push({ at: followsQuote ? start : bad, reason: notAKey, fatal: true });
      pos = nextLineStart(text, bad);
      continue;
    }

    const key = separator === -1 ? "" : trimEndGo(text.slice(keyStart, separator));
    const keyEnd = keyStart + key.length;
    if (key.includes(" ")) {
      problems.push({ at: keyStart, reason: "blankInKey", fatal: true, key });
      pos = nextLineStart(text, keyStart);
      continue;
    }
    if (separator !== -1 && text.charCodeAt(separator) === LINE_FEED) {
      // A key alone on its line: its value comes from the environment.
      problems.push(key ? { at: keyStart, reason: "noEquals", fatal: false, key } : { at: start, reason: notAKey, fatal: false });
      pos = separator + 1;
      continue;
    }

    // Without "=" or ":" before the end of the file the key is empty and the
    // text becomes the value of that empty name.
    let valueStart = separator === -1 ? keyStart : separator + 1;
    while (valueStart < n && isGoBlank(text.charCodeAt(valueStart))) valueStart++;

    let value: string;
    let valueEnd: number;
    let quote: QuoteStyle = "none";
    let template: string | null;
    const first = text.charCodeAt(valueStart);
    if (first === 0x22 || first === 0x27) {
      const scanned = scanQuoted(text, valueStart, first);
      if (scanned === null) {
        problems.push({ at: valueStart, reason: "unclosedQuote", fatal: true, ...(key ? { key } : {}) });
        pos = nextLineStart(text, valueStart);
        continue;
      }
      valueEnd = scanned.close + 1;
      if (first === 0x22) {
        quote = "double";
        // `\$` is the loader's way of writing a literal "$" (it turns it into
        // "$$" for the expansion); the value shows it as written.
        value = decodeEscapes(scanned.chars, true);
        template = decodeEscapes(scanned.chars, false);
      } else {
        quote = "single";
        value = scanned.chars;
        template = null;
      }
      pos = valueEnd;
      afterQuote = pos;
    } else {
      const end = lineEnd(text, valueStart);
      let written = text.slice(valueStart, end);
      const comment = written.indexOf(" #");
      if (comment !== -1) written = written.slice(0, comment);
      value = trimEndGo(written);
      valueEnd = valueStart + value.length;
      template = value;
      pos = end + 1;
    }

    let expands = false;
    if (template !== null && template.includes("$")) {
      const checked = checkTemplate(template);
      expands = checked.expands;
      if (checked.invalid) problems.push({ at: valueStart, reason: "notAnAssignment", fatal: true, ...(key ? { key } : {}) });
    }

    if (key === "") {
      problems.push({ at: start, reason: notAKey, fatal: false });
      continue;
    }
    assignments.push({ key, value, keyStart, keyEnd, valueStart, valueEnd, quote, hasExport, expands });
  }
  return { assignments, problems };
};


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
  return code === 0x5f || ((code | 0x20) >= 0x61 && (code | 0x20) <= 0x7a);
}

function isNameChar(code: number): boolean {
  return isNameStart(code) || (code >= 0x30 && code <= 0x39);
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
    if (next === 0x24) {
      expands = true;
      at = value.indexOf("$", at + 2);
      continue;
    }
    if (isNameStart(next)) {
      expands = true;
      at = value.indexOf("$", at + 2);
      continue;
    }
    if (next !== 0x7b) {
      at = value.indexOf("$", at + 1);
      continue;
    }
    // "${": a name, then "}" or an operator (":-", "-", ":?", "?", ":+",
    // "+") and a later "}" on the same line.
    let end = -1;
    let name = at + 2;
    if (isNameStart(value.charCodeAt(name))) {
      name++;
      while (isNameChar(value.charCodeAt(name))) name++;
      if (value.charCodeAt(name) === 0x7d) {
        end = name;
      } else {
        let operator = name;
        if (value.charCodeAt(operator) === 0x3a) operator++;
        const sign = value.charCodeAt(operator);
        if (sign === 0x2d || sign === 0x2b || sign === 0x3f) {
          const lineStop = value.indexOf("\n", operator);
          const stop = lineStop === -1 ? value.length : lineStop;
          const last = value.lastIndexOf("}", stop - 1);
          if (last > operator) end = closingBrace(value, at, last);
        }
      }
    }
    if (end === -1) return { expands: true, invalid: true };
    expands = true;
    at = value.indexOf("$", end + 1);
  }
  return { expands, invalid: false };
}

// Where the reference that starts at `dollar` ends: its first balanced "}"
// (a "{" also passes over the character after it), else the last "}" the
// loader's pattern took.
function closingBrace(value: string, dollar: number, last: number): number {
  let open = 0;
  for (let i = dollar; i <= last; i++) {
    const code = value.charCodeAt(i);
    if (code === 0x7d) {
      open--;
      if (open === 0) return i;
    }
    if (code === 0x7b) {
      open++;
      i++;
    }
  }
  return last;
}
