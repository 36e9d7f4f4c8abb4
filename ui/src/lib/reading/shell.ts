// How bash reads an env file it sources with `set -a; . file`. Only simple
// commands made of assignment words (`NAME=word`, also after `export`) set
// variables; any other command runs, and an assignment in front of a command
// holds for that command only. Bash parses a whole line (up to an unquoted
// line feed) before it runs any of it, and a quote or substitution that is
// never closed stops the file there: nothing after it runs. A failing command
// is reported and the file goes on. Compound commands (if, for, functions)
// are not modelled: each of their lines is a command that is not an
// assignment.

import type { Assignment, LoaderReader, Problem, ProblemReason, QuoteStyle } from "@/lib/reading/types";
import {
  BACKSLASH,
  BACKTICK,
  BYTE_ORDER_MARK,
  DOLLAR,
  DOUBLE_QUOTE,
  EXCLAMATION_MARK,
  HASH,
  LEFT_BRACE,
  LEFT_PARENTHESIS,
  LINE_FEED,
  RIGHT_BRACE,
  RIGHT_PARENTHESIS,
  SEMICOLON,
  SINGLE_QUOTE,
  SPACE,
  TAB,
  TILDE,
  UNDERSCORE,
  isAsciiDigit,
  isAsciiLetter,
} from "@/lib/reading/chars";

const ASSIGNMENT_START = /[A-Za-z_][A-Za-z0-9_]*=/y;
// `NAME[index]=`: sets one element of an array, which the shell cannot export.
const ELEMENT_START = /[A-Za-z_][A-Za-z0-9_]*\[[^\]\n]*\]=/y;
const NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;
const HAS_NAMED_EQUALS = /^[^=]+=/;

interface Word {
  start: number;
  end: number;
  /** The name of an assignment word (`NAME=…`). */
  name?: string;
  /** An assignment to an array element, which the program never sees. */
  element: boolean;
  valueStart: number;
  /** The word after quote removal, with expansions as written. */
  value: string;
  expands: boolean;
  quote: QuoteStyle;
  /** Made of ordinary characters only: no quote, escape or expansion. */
  plain: boolean;
  /** Holds a `${…}` that bash cannot expand, which fails its command. */
  bad: boolean;
}

interface Command {
  start: number;
  words: Word[];
  /** Holds a pipe, "&", a redirection or parentheses. */
  other: boolean;
}

interface ParseError {
  at: number;
  reason: ProblemReason;
}

class Stop extends Error {
  constructor(readonly problem: ParseError) {
    super(problem.reason);
  }
}

// How a word treats each ASCII character: ORDINARY, ENDS_WORD (blanks, the
// line feed and the operators) or SPECIAL (quotes, escapes, expansions, and
// the "~" and ":" of tilde expansion). Anything beyond ASCII is ordinary.
const ORDINARY = 0;
const ENDS_WORD = 1;
const SPECIAL = 2;
const CLASS = new Uint8Array(128);
for (const char of " \t\n;|&<>()") CLASS[char.charCodeAt(0)] = ENDS_WORD;
for (const char of "\\'\"$`~:") CLASS[char.charCodeAt(0)] = SPECIAL;

// A run of ordinary characters, and of characters with no meaning inside
// double quotes.
const ORDINARY_RUN = /[^ \t\n;|&<>()\\'"$`~:]*/y;
const DOUBLE_QUOTED_RUN = /[^"\\$`]*/y;

function classOf(code: number): number {
  return code < 128 ? CLASS[code]! : ORDINARY;
}

function endsWord(code: number): boolean {
  return code < 128 && CLASS[code] === ENDS_WORD;
}

export const readShell: LoaderReader = (text) => {
  const assignments: Assignment[] = [];
  const problems: Problem[] = [];
  const commands: Command[] = [];
  let pos = 0;
  try {
    while (pos < text.length) {
      commands.length = 0;
      pos = parseLine(text, pos, commands);
      for (const command of commands) run(text, command, assignments, problems);
    }
  } catch (error) {
    if (!(error instanceof Stop)) throw error;
    problems.push({ at: error.problem.at, reason: error.problem.reason, fatal: false });
  }
  return { assignments, problems };
};

/**
 * Puts the commands of one line (and of the lines its quotes run over) into
 * `commands`; returns where the next line starts.
 */
function parseLine(text: string, from: number, commands: Command[]): number {
  const n = text.length;
  let command: Command = { start: from, words: [], other: false };
  let at = from;
  for (;;) {
    // Blanks, and backslash-newline pairs, which join lines.
    for (;;) {
      const code = text.charCodeAt(at);
      if (code === SPACE || code === TAB) at++;
      else if (code === BACKSLASH && text.charCodeAt(at + 1) === LINE_FEED) at += 2;
      else break;
    }
    const code = text.charCodeAt(at);
    if (at >= n || code === LINE_FEED) {
      if (command.words.length > 0 || command.other) commands.push(command);
      return at >= n ? n : at + 1;
    }
    if (code === HASH) {
      // A comment only where a word would start.
      const end = text.indexOf("\n", at);
      at = end === -1 ? n : end;
      continue;
    }
    if (code === SEMICOLON) {
      if (command.words.length > 0 || command.other) commands.push(command);
      at++;
      command = { start: at, words: [], other: false };
      continue;
    }
    if (endsWord(code)) {
      if (command.words.length === 0 && !command.other) command.start = at;
      command.other = true;
      at++;
      continue;
    }
    if (command.words.length === 0 && !command.other) command.start = at;
    const word = parseWord(text, at);
    command.words.push(word);
    at = word.end;
  }
}

function parseWord(text: string, start: number): Word {
  const n = text.length;
  ASSIGNMENT_START.lastIndex = start;
  let isAssignment = ASSIGNMENT_START.test(text);
  let valueStart = isAssignment ? ASSIGNMENT_START.lastIndex : start;
  let element = false;
  if (!isAssignment) {
    ELEMENT_START.lastIndex = start;
    if (ELEMENT_START.test(text)) {
      isAssignment = element = true;
      valueStart = ELEMENT_START.lastIndex;
    }
  }
  let value = "";
  let expands = false;
  let plain = true;
  let bad = false;
  let parts = 0;
  let quote: QuoteStyle = "none";
  // A "~" at the start of an assignment's value or after one of its ":".
  let tildeExpands = isAssignment;
  let at = valueStart;
  while (at < n) {
    const code = text.charCodeAt(at);
    if (endsWord(code)) break;
    const tildeHere = tildeExpands;
    tildeExpands = false;
    if (classOf(code) === ORDINARY) {
      ORDINARY_RUN.lastIndex = at;
      ORDINARY_RUN.test(text);
      const end = ORDINARY_RUN.lastIndex;
      value += text.slice(at, end);
      at = end;
      parts++;
      quote = "none";
      continue;
    }
    parts++;
    quote = "none";
    switch (code) {
      case BACKSLASH:
        plain = false;
        if (text.charCodeAt(at + 1) === LINE_FEED) {
          parts--;
          at += 2;
        } else if (at + 1 < n) {
          value += text[at + 1];
          at += 2;
        } else {
          value += "\\";
          at++;
        }
        break;
      case SINGLE_QUOTE: {
        plain = false;
        const close = text.indexOf("'", at + 1);
        if (close === -1) throw new Stop({ at, reason: "unclosedQuote" });
        value += text.slice(at + 1, close);
        quote = "single";
        at = close + 1;
        break;
      }
      case DOUBLE_QUOTE: {
        plain = false;
        const part = doubleQuoted(text, at);
        value += part.value;
        expands ||= part.expands;
        bad ||= part.bad;
        quote = "double";
        at = part.end;
        break;
      }
      case DOLLAR: {
        const end = dollar(text, at, false);
        if (end.expands) {
          plain = false;
          expands = true;
        }
        bad ||= end.bad === true;
        value += text.slice(at, end.end);
        at = end.end;
        break;
      }
      case BACKTICK: {
        plain = false;
        const end = backtick(text, at);
        value += text.slice(at, end);
        expands = true;
        at = end;
        break;
      }
      case TILDE:
        if (tildeHere) expands = true;
        value += "~";
        at++;
        break;
      default: // ":"
        value += ":";
        tildeExpands = isAssignment;
        at++;
    }
  }
  return {
    start,
    end: at,
    name: isAssignment ? text.slice(start, element ? text.indexOf("[", start) : valueStart - 1) : undefined,
    element,
    valueStart,
    value: isAssignment ? value : text.slice(start, valueStart) + value,
    expands,
    quote: parts === 1 ? quote : "none",
    plain,
    bad,
  };
}

// A double-quoted part from its opening quote: only \\ \$ \" \` and a
// backslash-newline are escapes there.
function doubleQuoted(text: string, open: number): { end: number; value: string; expands: boolean; bad: boolean } {
  const n = text.length;
  let value = "";
  let expands = false;
  let bad = false;
  let run = open + 1;
  let at = open + 1;
  while (at < n) {
    DOUBLE_QUOTED_RUN.lastIndex = at;
    DOUBLE_QUOTED_RUN.test(text);
    at = DOUBLE_QUOTED_RUN.lastIndex;
    if (at >= n) break;
    const code = text.charCodeAt(at);
    if (code === DOUBLE_QUOTE) return { end: at + 1, value: value + text.slice(run, at), expands, bad };
    if (code === BACKSLASH) {
      const next = text.charCodeAt(at + 1);
      if (next === BACKSLASH || next === DOLLAR || next === DOUBLE_QUOTE || next === BACKTICK) {
        value += text.slice(run, at) + text[at + 1];
        at += 2;
        run = at;
      } else if (next === LINE_FEED) {
        value += text.slice(run, at);
        at += 2;
        run = at;
      } else {
        at++;
      }
      continue;
    }
    if (code === DOLLAR) {
      const end = dollar(text, at, true);
      expands ||= end.expands;
      bad ||= end.bad === true;
      at = end.end;
      continue;
    }
    // A backtick: the run above stops at nothing else.
    at = backtick(text, at);
    expands = true;
  }
  throw new Stop({ at: open, reason: "unclosedQuote" });
}

// Where what a "$" starts ends, and whether it is replaced: `$(…)`,
// `$((…))`, `${…}`, `$NAME`, `$1`, `$?` and the like, and outside double
// quotes `$'…'` and `$"…"`. Any other "$" is an ordinary character.
function dollar(text: string, at: number, inDouble: boolean): { end: number; expands: boolean; bad?: boolean } {
  const next = text.charCodeAt(at + 1);
  if (next === LEFT_PARENTHESIS) return { end: balanced(text, at, at + 1, LEFT_PARENTHESIS, RIGHT_PARENTHESIS), expands: true };
  if (next === LEFT_BRACE) {
    const end = balanced(text, at, at + 1, LEFT_BRACE, RIGHT_BRACE);
    return { end, expands: true, bad: badSubstitution(text, at + 2, end - 1) };
  }
  if (next === UNDERSCORE || isAsciiLetter(next)) {
    let end = at + 2;
    for (;;) {
      const code = text.charCodeAt(end);
      if (code === UNDERSCORE || isAsciiDigit(code) || isAsciiLetter(code)) end++;
      else break;
    }
    return { end, expands: true };
  }
  if (isAsciiDigit(next) || "@*#?$!-".includes(text[at + 1] ?? " ")) {
    return { end: at + 2, expands: true };
  }
  if (!inDouble && next === SINGLE_QUOTE) {
    // ANSI-C quoting: the shell decodes its escapes.
    for (let i = at + 2; i < text.length; i++) {
      const code = text.charCodeAt(i);
      if (code === BACKSLASH) i++;
      else if (code === SINGLE_QUOTE) return { end: i + 1, expands: true };
    }
    throw new Stop({ at, reason: "unclosedQuote" });
  }
  if (!inDouble && next === DOUBLE_QUOTE) {
    return { end: doubleQuoted(text, at + 1).end, expands: true };
  }
  return { end: at + 1, expands: false };
}

// `${…}` that bash refuses when it expands it ("bad substitution"): empty, or
// a name followed by something that is no operator of the shell.
const PARAMETER = /(?:[A-Za-z_][A-Za-z0-9_]*|[0-9]+|[@*#?$!-])(?=[}:\-=?+#%/^,@[])/y;
function badSubstitution(text: string, from: number, close: number): boolean {
  const first = text.charCodeAt(from);
  if (from >= close) return true;
  if (first === HASH || first === EXCLAMATION_MARK) return false; // ${#…} and ${!…}
  PARAMETER.lastIndex = from;
  if (!PARAMETER.test(text)) return true;
  return PARAMETER.lastIndex > close;
}

// The end of a `$(…)` or `${…}` whose opening bracket is at `open`, passing
// over quotes and escapes inside it.
function balanced(text: string, dollarAt: number, open: number, opening: number, closing: number): number {
  const n = text.length;
  let depth = 0;
  let at = open;
  while (at < n) {
    const code = text.charCodeAt(at);
    if (code === opening) {
      depth++;
    } else if (code === closing) {
      depth--;
      if (depth === 0) return at + 1;
    } else if (code === BACKSLASH) {
      at += 2;
      continue;
    } else if (code === SINGLE_QUOTE) {
      const close = text.indexOf("'", at + 1);
      if (close === -1) break;
      at = close + 1;
      continue;
    } else if (code === DOUBLE_QUOTE) {
      at = doubleQuoted(text, at).end;
      continue;
    } else if (code === BACKTICK) {
      at = backtick(text, at);
      continue;
    }
    at++;
  }
  throw new Stop({ at: dollarAt, reason: "unclosedQuote" });
}

function backtick(text: string, open: number): number {
  for (let at = open + 1; at < text.length; at++) {
    const code = text.charCodeAt(at);
    if (code === BACKSLASH) at++;
    else if (code === BACKTICK) return at + 1;
  }
  throw new Stop({ at: open, reason: "unclosedQuote" });
}

function run(text: string, command: Command, assignments: Assignment[], problems: Problem[]): void {
  const words = command.words;
  const first = words[0];
  if (first === undefined || command.other) {
    problems.push({ at: command.start, reason: "notAnAssignment", fatal: false, ...(first?.name ? { key: first.name } : {}) });
    return;
  }
  if (first.plain && first.name === undefined && first.value === "export") {
    const operands = words.slice(1);
    if (operands.length === 0 || operands.some((word) => word.value.startsWith("-"))) {
      // Listing the exports, or options this reading does not follow.
      problems.push({ at: first.start, reason: "notAnAssignment", fatal: false });
      return;
    }
    for (const word of operands) {
      if (word.name !== undefined) take(word, true, assignments, problems);
      else if (word.plain && NAME.test(word.value)) problems.push({ at: word.start, reason: "noEquals", fatal: false, key: word.value });
      else problems.push({ at: word.start, reason: badName(word.value), fatal: false });
    }
    return;
  }
  let leading = 0;
  while (leading < words.length && words[leading]!.name !== undefined) leading++;
  if (leading === words.length) {
    for (const word of words) take(word, false, assignments, problems);
    return;
  }
  // A command runs; assignments in front of it hold for it alone.
  let reason: ProblemReason;
  let key: string | undefined;
  if (leading > 0) {
    reason = "notAnAssignment";
    key = first.name;
  } else if (first.start === 0 && text.charCodeAt(0) === BYTE_ORDER_MARK) {
    reason = "byteOrderMark";
  } else if (first.plain && NAME.test(first.value)) {
    const second = words[1];
    if (second === undefined) {
      reason = "noEquals";
      key = first.value;
    } else if (second.name !== undefined || HAS_NAMED_EQUALS.test(second.value)) {
      reason = "blankInKey";
    } else {
      reason = "notAnAssignment";
    }
  } else {
    reason = badName(first.value);
  }
  problems.push({ at: first.start, reason, fatal: false, ...(key !== undefined ? { key } : {}) });
}

// Why `NAME=value` with a name bash refuses is not an assignment.
function badName(word: string): ProblemReason {
  const equals = word.indexOf("=");
  return equals > 0 && word.slice(0, equals).includes("-") ? "dashInKey" : "notAnAssignment";
}

function take(word: Word, hasExport: boolean, assignments: Assignment[], problems: Problem[]): void {
  if (word.element || word.bad) problems.push({ at: word.start, reason: "notAnAssignment", fatal: false, key: word.name! });
  else assignments.push(assignment(word, hasExport));
}

function assignment(word: Word, hasExport: boolean): Assignment {
  return {
    key: word.name!,
    value: word.value,
    keyStart: word.start,
    keyEnd: word.valueStart - 1,
    valueStart: word.valueStart,
    valueEnd: word.end,
    quote: word.quote,
    hasExport,
    expands: word.expands,
  };
}
