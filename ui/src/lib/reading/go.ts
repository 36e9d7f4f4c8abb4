// How Go's godotenv (1.5) reads an env file. It does not read line by line:
// it looks for the start of a statement, takes a key up to "=" or ":", then a
// value, and carries on right after that value, so one line can hold two
// statements (`A="x" B=y`) and text after a closing quote is read as the next
// key. Any character it does not allow in a key fails the whole file.

import type { Assignment, LoaderReader, Problem, ProblemReason, QuoteStyle } from "@/lib/reading/types";
import {
  BACKSLASH,
  BYTE_ORDER_MARK,
  CARRIAGE_RETURN,
  HASH,
  LINE_FEED,
  hasLineFeed,
  isGoBlank,
  isLetterOrNumber,
  nextLineStart,
  statementStart,
  trimEndGo,
} from "@/lib/reading/chars";

// A value part the loader changes when it expands: `\$` (it drops the
// backslash) or `$` before an upper-case name, with "(" and "{" allowed in
// between. `$lower`, `${lower}` and a lone `$` stay as they are.
const EXPANDS = /\\\$|\$\(?\{?[A-Z0-9_]/;
// Double-quoted values: `\n` and `\r` become line ends, then a backslash
// before any character but "$" is dropped (`\$` is left to the expansion).
const ESCAPE = /\\[^\n]/g;
const DROP_BACKSLASH = /\\([^$])/g;

export const readGo: LoaderReader = (text) => {
  const assignments: Assignment[] = [];
  const problems: Problem[] = [];
  const n = text.length;
  let pos = 0;
  // The key loop reads the mark's bytes and stops at the second one.
  if (text.charCodeAt(0) === BYTE_ORDER_MARK) {
    problems.push({ at: 0, reason: "byteOrderMark", fatal: true });
    pos = 1;
  }
  // Just after the last closing quote, to tell a statement that starts on
  // the same line behind a quoted value.
  let afterQuote = -1;

  for (;;) {
    pos = statementStart(text, pos);
    if (pos >= n) break;
    const start = pos;
    const followsQuote = afterQuote !== -1 && !hasLineFeed(text, afterQuote, start);
    afterQuote = -1;

    let keyStart = start;
    let hasExport = false;
    if (text.startsWith("export", start) && isGoBlank(text.charCodeAt(start + 6))) {
      keyStart = start + 6;
      while (keyStart < n && isGoBlank(text.charCodeAt(keyStart))) keyStart++;
      hasExport = true;
    }

    // The key runs to the first "=" or ":"; blanks inside it are kept.
    let separator = -1;
    let bad = -1;
    for (let i = keyStart; i < n; i++) {
      const code = text.charCodeAt(i);
      if (code === 0x3d || code === 0x3a) {
        separator = i;
        break;
      }
      if (code < 0x80) {
        if (isGoBlank(code) || code === 0x5f || code === 0x2e || isLetterOrNumber(code)) continue;
        bad = i;
        break;
      }
      const point = text.codePointAt(i)!;
      if (!keyBytesAllowed(point)) {
        bad = i;
        break;
      }
      if (point > 0xffff) i++;
    }

    if (bad !== -1) {
      const code = text.charCodeAt(bad);
      const reason: ProblemReason = followsQuote
        ? "textAfterQuote"
        : code === LINE_FEED
          ? "noEquals"
          : code === 0x2d
            ? "dashInKey"
            : "notAnAssignment";
      const problem: Problem = { at: code === LINE_FEED || followsQuote ? start : bad, reason, fatal: true };
      const named = trimEndGo(text.slice(keyStart, bad));
      if (reason === "noEquals" && named) problem.key = named;
      problems.push(problem);
      pos = nextLineStart(text, bad);
      continue;
    }

    // Without "=" or ":" before the end of the file the key is empty and the
    // text itself becomes the value: the file loads, but sets no variable of
    // that name.
    const key = separator === -1 ? "" : trimEndGo(text.slice(keyStart, separator));
    let valueStart = separator === -1 ? keyStart : separator + 1;
    while (valueStart < n && isGoBlank(text.charCodeAt(valueStart))) valueStart++;

    let value: string;
    let valueEnd: number;
    let quote: QuoteStyle = "none";
    let expands = false;
    const first = text.charCodeAt(valueStart);
    if (first === 0x22 || first === 0x27) {
      const mark = text[valueStart]!;
      // The first quote of the same kind that has no backslash before it.
      let close = valueStart + 1;
      for (;;) {
        close = text.indexOf(mark, close);
        if (close === -1 || text.charCodeAt(close - 1) !== BACKSLASH) break;
        close++;
      }
      if (close === -1) {
        problems.push({ at: valueStart, reason: "unclosedQuote", fatal: true, ...(key ? { key } : {}) });
        pos = nextLineStart(text, valueStart);
        continue;
      }
      // Every quote of that kind at either end goes, not just one pair.
      let from = valueStart;
      let to = close;
      while (to > from && text.charCodeAt(to - 1) === first) to--;
      while (from < to && text.charCodeAt(from) === first) from++;
      value = text.slice(from, to);
      if (first === 0x22) {
        quote = "double";
        if (value.includes("\\")) value = value.replace(ESCAPE, unescapeOne).replace(DROP_BACKSLASH, "$1");
        expands = value.includes("$") && EXPANDS.test(value);
      } else {
        quote = "single";
      }
      valueEnd = close + 1;
      pos = valueEnd;
      afterQuote = pos;
    } else {
      // A bare value ends at a line feed or a carriage return; its comment
      // starts at the last "#" that follows a blank.
      let lineEnd = valueStart;
      while (lineEnd < n) {
        const code = text.charCodeAt(lineEnd);
        if (code === LINE_FEED || code === CARRIAGE_RETURN) break;
        lineEnd++;
      }
      valueEnd = lineEnd;
      for (let i = lineEnd - 1; i > valueStart; i--) {
        if (text.charCodeAt(i) === HASH && isGoBlank(text.charCodeAt(i - 1))) {
          valueEnd = i;
          break;
        }
      }
      while (valueEnd > valueStart && isGoBlank(text.charCodeAt(valueEnd - 1))) valueEnd--;
      value = text.slice(valueStart, valueEnd);
      expands = value.includes("$") && EXPANDS.test(value);
      pos = lineEnd;
    }

    if (key === "") {
      problems.push({ at: start, reason: followsQuote ? "textAfterQuote" : "notAnAssignment", fatal: false });
      continue;
    }
    assignments.push({
      key,
      value,
      keyStart,
      keyEnd: keyStart + key.length,
      valueStart,
      valueEnd,
      quote,
      hasExport,
      expands,
    });
  }
  return { assignments, problems };
};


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
