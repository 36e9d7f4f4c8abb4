// How python-dotenv (1.2) reads an env file. It reads binding after binding:
// an optional `export`, a key, optional blanks, then "=" and a value, then an
// optional comment and the end of the line. A binding that breaks this shape
// is skipped up to the end of the line where the reading stopped, and the
// next one starts there.

import type { Assignment, LoaderReader, Problem, ProblemReason, QuoteStyle } from "@/lib/reading/types";
import { BACKSLASH, HASH, LINE_FEED, isPythonBlank, isPythonSpace } from "@/lib/reading/chars";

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

export const readPython: LoaderReader = (source) => {
  // Python opens the file with universal newlines: every carriage return
  // reaches the parser as a line feed, inside quotes too. One character for
  // one keeps the offsets.
  const text = source.includes("\r") ? source.replaceAll("\r", "\n") : source;
  const assignments: Assignment[] = [];
  const problems: Problem[] = [];
  const n = text.length;
  let pos = 0;

  while (pos < n) {
    while (pos < n && isPythonSpace(text.charCodeAt(pos))) pos++;
    if (pos >= n) break;
    const start = pos;
    let at = pos;
    let hasExport = false;
    if (text.startsWith("export", at) && isPythonBlank(text.charCodeAt(at + 6))) {
      at += 6;
      while (at < n && isPythonBlank(text.charCodeAt(at))) at++;
      hasExport = true;
    }
    if (text.charCodeAt(at) === HASH) {
      pos = lineBreak(text, at) + 1;
      continue;
    }

    let failure: ProblemReason | null = null;
    let key: string | null = null;
    let keyStart = at;
    let keyEnd = at;
    if (text.charCodeAt(at) === 0x27) {
      // A key in single quotes, which may hold anything but a quote.
      const close = text.indexOf("'", at + 1);
      if (close > at + 1) {
        keyStart = at + 1;
        keyEnd = close;
        at = close + 1;
      } else {
        failure = "notAnAssignment";
      }
    } else {
      while (keyEnd < n) {
        const code = text.charCodeAt(keyEnd);
        if (code === 0x3d || code === HASH || isPythonSpace(code)) break;
        keyEnd++;
      }
      if (keyEnd === at) failure = "notAnAssignment";
      at = keyEnd;
    }
    if (failure === null) key = text.slice(keyStart, keyEnd);

    let value: string | null = null;
    let valueStart = at;
    let valueEnd = at;
    let quote: QuoteStyle = "none";
    if (failure === null) {
      while (at < n && isPythonBlank(text.charCodeAt(at))) at++;
      if (text.charCodeAt(at) === 0x3d) {
        at++;
        while (at < n && isPythonBlank(text.charCodeAt(at))) at++;
        valueStart = at;
        const first = text.charCodeAt(at);
        if (first === 0x27 || first === 0x22) {
          const close = closingQuote(text, at, first);
          if (close === -1) {
            failure = "unclosedQuote";
          } else {
            const inner = text.slice(at + 1, close);
            if (first === 0x22) {
              quote = "double";
              value = inner.includes("\\") ? inner.replace(DOUBLE_ESCAPE, (e) => DOUBLE_DECODED[e[1]!]!) : inner;
            } else {
              quote = "single";
              value = inner.includes("\\") ? inner.replace(SINGLE_ESCAPE, (e) => e[1]!) : inner;
            }
            at = close + 1;
            valueEnd = at;
          }
        } else {
          // A bare value is the rest of the line up to the first "#" that
          // follows a blank, without trailing blanks.
          const end = lineBreak(text, at);
          valueEnd = end;
          for (let i = at + 1; i < end; i++) {
            if (text.charCodeAt(i) === HASH && isPythonSpace(text.charCodeAt(i - 1))) {
              valueEnd = i;
              break;
            }
          }
          while (valueEnd > at && isPythonSpace(text.charCodeAt(valueEnd - 1))) valueEnd--;
          value = text.slice(at, valueEnd);
          at = end;
        }
      }
    }

    if (failure === null) {
      // An optional comment, then blanks and the end of the line.
      let after = at;
      while (after < n && isPythonBlank(text.charCodeAt(after))) after++;
      if (text.charCodeAt(after) === HASH) {
        at = lineBreak(text, after);
        after = at;
      }
      if (after >= n) {
        at = n;
      } else if (text.charCodeAt(after) === LINE_FEED) {
        at = after + 1;
      } else if (quote !== "none") {
        failure = "textAfterQuote";
      } else if (value === null && text.slice(keyEnd, lineBreak(text, keyEnd)).includes("=") && isPythonBlank(text.charCodeAt(keyEnd))) {
        failure = "blankInKey";
      } else {
        failure = "notAnAssignment";
      }
    }

    if (failure !== null) {
      problems.push({ at: start, reason: failure, fatal: false, ...(key !== null ? { key } : {}) });
      // The rest of the line where the reading stopped, and one line end.
      const end = lineBreak(text, at);
      pos = end < n ? end + 1 : n;
      continue;
    }
    pos = at;
    if (value === null) {
      // A key without "=": the loader keeps it without a value and sets nothing.
      problems.push({ at: keyStart, reason: "noEquals", fatal: false, key: key! });
      continue;
    }
    assignments.push({
      key: key!,
      value,
      keyStart,
      keyEnd,
      valueStart,
      valueEnd,
      quote,
      hasExport,
      expands: value.includes("${") && EXPANDS.test(value),
    });
  }
  return { assignments, problems };
};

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
