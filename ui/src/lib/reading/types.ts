// How one loader reads an env file's text, in two steps. Each loader module
// turns the text into the assignments the loader makes and the problems it
// meets, in terms of offsets into that text (a LoaderParse); reading.ts
// places them on the page's lines (a FileReading).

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

/** One assignment, placed on the lines: `first` holds its key, `last` the end of its value. */
export interface Variable {
  key: string;
  /** What the loader sets: quotes removed, escapes decoded, references as written. */
  value: string;
  first: number;
  last: number;
  quote: QuoteStyle;
  hasExport: boolean;
  /** The loader replaces or runs part of the value (a reference, a command) when it loads it. */
  expands: boolean;
  /**
   * Where the key and the value's written text stand, counted from the start
   * of line `first` (so that an edit above moves a variable without changing
   * it); `at` gives them as offsets into the text.
   */
  keyStart: number;
  keyEnd: number;
  valueStart: number;
  valueEnd: number;
}

export type LineReading =
  | { kind: "blank" }
  | { kind: "comment" }
  /** The line holds the key of `variables[index]`. */
  | { kind: "variable"; index: number }
  /** A later line of the value of `variables[index]`. */
  | { kind: "continuation"; index: number }
  /** The loader reads nothing here (and, when `fatal`, refuses the whole file). */
  | { kind: "skipped"; reason: ProblemReason; fatal: boolean; key?: string };

export interface LineProblem {
  line: number;
  reason: ProblemReason;
  fatal: boolean;
  key?: string;
}

export interface FileReading {
  loader: LoaderId;
  /** The lines' text joined by line feeds: what the offsets count in. */
  text: string;
  /** Offset of each line's first character in `text`. */
  lineStarts: number[];
  /** Every assignment in file order; a key set twice is here twice (the last one counts). */
  variables: Variable[];
  lines: LineReading[];
  problems: LineProblem[];
  /** The first problem for which the loader refuses the file; null when it loads it. */
  rejected: LineProblem | null;
}

/**
 * An edit as the reading after it sees it: the lines `first` to `oldLast` of
 * `before` replaced by the first `added` lines of `fragment`, which is those
 * new lines read alone (with one more, empty, when a line feed ends them).
 */
export interface EditedLines {
  before: FileReading;
  fragment: FileReading;
  first: number;
  oldLast: number;
  added: number;
}

/** How the page reads one loader. */
export interface Reader {
  /** The loader's own parse of a text. */
  read: LoaderReader;
  /**
   * Whether the loader reads the lines of an edit alone as it reads them
   * within the file, as far as its own syntax goes: what reaches across
   * lines for every loader (a quote left open, a backslash, a refusal) is
   * ruled out before it is asked. Absent: nothing else reaches.
   */
  editStaysLocal?: (edit: EditedLines) => boolean;
}
