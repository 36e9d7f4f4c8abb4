// How one loader reads an env file's text, in terms of offsets into that
// text. Each loader module turns the text into the assignments the loader
// makes and the problems it meets; reading.ts maps them onto the page's lines.

/** The programs whose reading the page can show. */
export type LoaderId = "node" | "python" | "go" | "compose" | "shell";

/** How a value is written: bare, or inside one pair of quotes. */
export type QuoteStyle = "none" | "single" | "double" | "backtick";

/** Why a loader skips a line or rejects a file. */
export type ProblemReason =
  /** Text that is not a comment after a quoted value: `A="foo"bar`. */
  | "textAfterQuote"
  /** A quote that is never closed: `A="foo`. */
  | "unclosedQuote"
  /** A blank inside a key: `A B=foo`. */
  | "blankInKey"
  /** A dash inside a key: `A-B=foo`. */
  | "dashInKey"
  /** A line with a key but no "=": `A`. */
  | "noEquals"
  /** A byte order mark before the first key. */
  | "byteOrderMark"
  /** Any other text the loader does not take for an assignment (`A: foo` in Python, `1A=x` in the shell, a bare word). */
  | "notAnAssignment";

/**
 * One assignment as the loader makes it. Offsets are UTF-16 indices into the
 * text handed to the loader (end exclusive).
 */
export interface Assignment {
  key: string;
  /**
   * The value the loader sets: quotes removed, the loader's escapes decoded,
   * references ($A, ${A}, $(cmd), `cmd`) left as written.
   */
  value: string;
  /** Where the key starts and ends. */
  keyStart: number;
  keyEnd: number;
  /** Where the value's written text starts (its opening quote, if any) and ends (after its closing quote). */
  valueStart: number;
  valueEnd: number;
  quote: QuoteStyle;
  hasExport: boolean;
  /**
   * The loader would replace part of the value with something else when it
   * loads it (a reference it expands, a command it runs), so `value` is not
   * what the program gets.
   */
  expands: boolean;
}

export interface Problem {
  /** Offset in the text at which the problem is seen (inside the line it concerns). */
  at: number;
  reason: ProblemReason;
  /** The loader refuses the whole file (loads nothing) because of it. */
  fatal: boolean;
  /** The key named on the line, when there is one ("noEquals": the bare key). */
  key?: string;
}

export interface LoaderParse {
  assignments: Assignment[];
  problems: Problem[];
}

/**
 * A loader's reading of `text`, whose lines are separated by "\n" alone (a
 * "\r" is a character of its line). A loader that stops at the first fatal
 * problem is read on past it, line by line, so that every line gets a
 * reading; the first fatal problem says the file as a whole is refused.
 */
export type LoaderReader = (text: string) => LoaderParse;
