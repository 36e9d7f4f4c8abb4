// The statement loop of godotenv, which Compose's env_file reader grew from
// and keeps. Neither reads line by line: each finds where a statement starts
// (getStatementStart), locates a key up to "=" or ":" (locateKeyName),
// extracts a value (extractVarValue) and carries on right after that value,
// so one line can hold two statements (`A="x" B=y`) and text after a closing
// quote is read as the next key. The loop is theirs in common; what a key
// and a value may be is each loader's own (./go.ts, ./compose.ts).

import type { Assignment, LoaderParse, Problem, QuoteStyle } from "@/lib/reading/types";
import { HASH, hasLineFeed, isGoBlank, isGoSpace } from "@/lib/reading/chars";

/** A statement's key, located; its value starts at `valueStart` (past the separator and blanks). */
export interface KeyName {
  key: string;
  keyStart: number;
  valueStart: number;
  hasExport: boolean;
}

/** A statement's value, extracted; the next statement is looked for from `next`. */
export interface VarValue {
  value: string;
  valueEnd: number;
  quote: QuoteStyle;
  expands: boolean;
  next: number;
  /** A problem the value has that does not keep it from being set (Compose's bad reference). */
  problem?: Problem;
}

/** Why a statement sets nothing, and where reading goes on. */
export interface Unread {
  problem: Problem;
  next: number;
}

/** What a key and a value are to one loader. */
export interface StatementRules {
  /** Where the first statement may start: a byte order mark is the loader's to report or pass over. */
  firstStatement(text: string, problems: Problem[]): number;
  /** `followsQuote`: the statement starts right after a closing quote, on its line. */
  locateKeyName(text: string, start: number, followsQuote: boolean): KeyName | Unread;
  extractVarValue(text: string, valueStart: number, key: string): VarValue | Unread;
}

/**
 * The assignments and problems of `text`, statement after statement. A
 * loader that stops at its first error is read on past it, from where it
 * says, so that every line gets a reading.
 */
export function readStatements(text: string, rules: StatementRules): LoaderParse {
  const assignments: Assignment[] = [];
  const problems: Problem[] = [];
  let pos = rules.firstStatement(text, problems);
  // Just after the last closing quote, to tell a statement that starts on
  // the same line behind a quoted value.
  let afterQuote = -1;
  for (;;) {
    const start = getStatementStart(text, pos);
    if (start >= text.length) break;
    const followsQuote = afterQuote !== -1 && !hasLineFeed(text, afterQuote, start);
    afterQuote = -1;
    const name = rules.locateKeyName(text, start, followsQuote);
    if (!("key" in name)) {
      problems.push(name.problem);
      pos = name.next;
      continue;
    }
    const value = rules.extractVarValue(text, name.valueStart, name.key);
    if (value.problem) problems.push(value.problem);
    pos = value.next;
    if (!("value" in value)) continue;
    if (value.quote !== "none") afterQuote = pos;
    if (name.key === "") {
      // No "=" or ":" before the end of the file: the text is the value of
      // an empty name, which the file loads but no program asks for.
      problems.push({ at: start, reason: followsQuote ? "textAfterQuote" : "notAnAssignment", fatal: false });
      continue;
    }
    assignments.push({
      key: name.key,
      value: value.value,
      keyStart: name.keyStart,
      keyEnd: name.keyStart + name.key.length,
      valueStart: name.valueStart,
      valueEnd: value.valueEnd,
      quote: value.quote,
      hasExport: name.hasExport,
      expands: value.expands,
    });
  }
  return { assignments, problems };
}

/** Past blank space (line feeds too) and whole comment lines, to where the next statement starts. */
export function getStatementStart(text: string, from: number): number {
  const n = text.length;
  let pos = from;
  for (;;) {
    while (pos < n && isGoSpace(text.charCodeAt(pos))) pos++;
    if (pos >= n || text.charCodeAt(pos) !== HASH) return pos;
    const end = text.indexOf("\n", pos);
    if (end === -1) return n;
    pos = end;
  }
}

/** Past the blanks (the narrower set: no line feed) from `from`. */
export function skipBlanks(text: string, from: number): number {
  const n = text.length;
  let pos = from;
  while (pos < n && isGoBlank(text.charCodeAt(pos))) pos++;
  return pos;
}

/** `text` without the blanks (Go's white space) at its end. */
export function trimEndGo(text: string): string {
  let end = text.length;
  while (end > 0 && isGoSpace(text.charCodeAt(end - 1))) end--;
  return end === text.length ? text : text.slice(0, end);
}
