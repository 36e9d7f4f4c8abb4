// One table of env file texts and what each loader makes of them, measured
// on the loaders themselves. Every reader is checked against its column.

import type { LoaderId, ProblemReason } from "@/lib/reading/types";

export interface LoaderExpectation {
  /**
   * Every key the loader assigns, with the value of its last assignment as
   * the reader reports it: quotes removed, escapes decoded, references as
   * written. For a file the loader refuses, what the reading past the
   * refusal finds.
   */
  values: Record<string, string>;
  /** The reason of the first problem for which the loader refuses the file. */
  rejected?: ProblemReason;
  /** Lines (from 1) on which the loader skips something without refusing the file. */
  skipped?: number[];
  /** Keys whose last assignment the loader expands or runs. */
  expands?: string[];
}

export interface ReadingCase {
  name: string;
  text: string;
  expect: Record<LoaderId, LoaderExpectation>;
}

// The same expectation for every loader.
function all(expectation: LoaderExpectation): Record<LoaderId, LoaderExpectation> {
  return { node: expectation, python: expectation, go: expectation, compose: expectation, shell: expectation };
}

const PEM = "-----BEGIN KEY-----\nabc\n-----END KEY-----";

export const READING_CASES: readonly ReadingCase[] = [
  // Where the loaders agree.
  { name: "a blank and # start a comment", text: "A=foo #bar\n", expect: all({ values: { A: "foo" } }) },
  { name: "trailing blanks are dropped", text: "A=foo   \n", expect: all({ values: { A: "foo" } }) },
  { name: "export in front", text: "export A=foo\n", expect: all({ values: { A: "foo" } }) },
  { name: "export with more blanks and a comment", text: "export  A=1 # c\n", expect: all({ values: { A: "1" } }) },
  {
    name: "one pair of outer quotes is removed",
    text: "A='foo bar'\nB=\"foo bar\"\n",
    expect: all({ values: { A: "foo bar", B: "foo bar" } }),
  },
  {
    name: "# inside quotes is kept",
    text: "A=\"foo #bar\"\nB='#' # c\n",
    expect: all({ values: { A: "foo #bar", B: "#" } }),
  },
  { name: "backslash-n in single quotes stays", text: "A='l1\\nl2'\n", expect: all({ values: { A: "l1\\nl2" } }) },
  {
    name: "double-quoted value over several lines",
    text: `A="${PEM}"\nB=1\n`,
    expect: all({ values: { A: PEM, B: "1" } }),
  },
  {
    name: "a # line inside a double-quoted value",
    text: 'A="l1\n# not a comment\nl2"\n',
    expect: all({ values: { A: "l1\n# not a comment\nl2" } }),
  },
  { name: "single-quoted value over two lines", text: "A='l1\nl2'\n", expect: all({ values: { A: "l1\nl2" } }) },
  { name: "empty value", text: "A=\n", expect: all({ values: { A: "" } }) },
  { name: "empty quotes", text: "A=''\nB=\"\"\n", expect: all({ values: { A: "", B: "" } }) },
  { name: "the last assignment wins", text: "A=1\nA=2\n", expect: all({ values: { A: "2" } }) },
  { name: "a value that starts with =", text: "A==b\n", expect: all({ values: { A: "=b" } }) },

  // Where they differ.
  {
    name: "# without a blank before it",
    text: "A=foo#bar\n",
    expect: {
      node: { values: { A: "foo" } },
      python: { values: { A: "foo#bar" } },
      go: { values: { A: "foo#bar" } },
      compose: { values: { A: "foo#bar" } },
      shell: { values: { A: "foo#bar" } },
    },
  },
  {
    name: "a value that starts with #",
    text: "A=#foo\n",
    expect: {
      node: { values: { A: "" } },
      python: { values: { A: "#foo" } },
      go: { values: { A: "#foo" } },
      compose: { values: { A: "#foo" } },
      shell: { values: { A: "#foo" } },
    },
  },
  {
    name: "blanks, then a comment, after =",
    text: "A=  # note\n",
    expect: {
      node: { values: { A: "" } },
      python: { values: { A: "# note" } },
      go: { values: { A: "# note" } },
      compose: { values: { A: "# note" } },
      shell: { values: { A: "" } },
    },
  },
  {
    name: "a tab before #",
    text: "A=foo\t#bar\n",
    expect: {
      node: { values: { A: "foo" } },
      python: { values: { A: "foo" } },
      go: { values: { A: "foo" } },
      compose: { values: { A: "foo\t#bar" } },
      shell: { values: { A: "foo" } },
    },
  },
  {
    name: "two comments: Go cuts at the last",
    text: "A=foo #bar #baz\n",
    expect: {
      node: { values: { A: "foo" } },
      python: { values: { A: "foo" } },
      go: { values: { A: "foo #bar" } },
      compose: { values: { A: "foo" } },
      shell: { values: { A: "foo" } },
    },
  },
  {
    name: "comments right after a closing quote",
    text: "A=\"x\" # c\nB='y'#c\n",
    expect: {
      node: { values: { A: "x", B: "y" } },
      python: { values: { A: "x", B: "y" } },
      go: { values: { A: "x", B: "y" } },
      compose: { values: { A: "x", B: "y" } },
      shell: { values: { A: "x", B: "y#c" } },
    },
  },
  {
    name: "backslash-n in double quotes",
    text: 'A="l1\\nl2"\n',
    expect: {
      node: { values: { A: "l1\nl2" } },
      python: { values: { A: "l1\nl2" } },
      go: { values: { A: "l1\nl2" } },
      compose: { values: { A: "l1\nl2" } },
      shell: { values: { A: "l1\\nl2" } },
    },
  },
  {
    name: "backslash-t in double quotes",
    text: 'A="a\\tb"\n',
    expect: {
      node: { values: { A: "a\\tb" } },
      python: { values: { A: "a\tb" } },
      go: { values: { A: "atb" } },
      compose: { values: { A: "a\tb" } },
      shell: { values: { A: "a\\tb" } },
    },
  },
  {
    name: "other backslashes in double quotes",
    text: 'A="a\\\\b \\x"\n',
    expect: {
      node: { values: { A: "a\\\\b \\x" } },
      python: { values: { A: "a\\b \\x" } },
      go: { values: { A: "a\\b x" } },
      compose: { values: { A: "a\\b \\x" } },
      shell: { values: { A: "a\\b \\x" } },
    },
  },
  {
    name: "escaped quotes in double quotes",
    text: 'A="say \\"hi\\""\nB=2\n',
    expect: {
      node: { values: { A: 'say \\"hi\\"', B: "2" } },
      python: { values: { A: 'say "hi"', B: "2" } },
      // Go strips every quote at either end of the value, the escaped one
      // before the closing quote too.
      go: { values: { A: 'say "hi\\', B: "2" } },
      compose: { values: { A: 'say "hi"', B: "2" } },
      shell: { values: { A: 'say "hi"', B: "2" } },
    },
  },
  {
    name: "a double-quoted value that ends in a backslash",
    text: 'A="a\\\\"\nB=1\n',
    expect: {
      node: { values: { A: "a\\\\", B: "1" } },
      python: { values: { A: "a\\", B: "1" } },
      go: { values: { B: "1" }, rejected: "unclosedQuote" },
      compose: { values: { A: "a\\", B: "1" } },
      shell: { values: { A: "a\\", B: "1" } },
    },
  },
  {
    name: "an escaped quote in single quotes",
    text: "A='it\\'s'\n",
    expect: {
      node: { values: { A: "it\\'s" } },
      python: { values: { A: "it's" } },
      go: { values: { A: "it\\'s" } },
      compose: { values: { A: "it's" } },
      // The quote closes at the backslash and the last one never closes.
      shell: { values: {}, skipped: [1] },
    },
  },
  {
    name: "backticks",
    text: "A=`foo bar`\n",
    expect: {
      node: { values: { A: "foo bar" } },
      python: { values: { A: "`foo bar`" } },
      go: { values: { A: "`foo bar`" } },
      compose: { values: { A: "`foo bar`" } },
      shell: { values: { A: "`foo bar`" }, expands: ["A"] },
    },
  },
  {
    name: "braced references, also in single quotes",
    text: "B=${A}-x\nC='${A}'\n",
    expect: {
      node: { values: { B: "${A}-x", C: "${A}" } },
      python: { values: { B: "${A}-x", C: "${A}" }, expands: ["B", "C"] },
      go: { values: { B: "${A}-x", C: "${A}" }, expands: ["B"] },
      compose: { values: { B: "${A}-x", C: "${A}" }, expands: ["B"] },
      shell: { values: { B: "${A}-x", C: "${A}" }, expands: ["B"] },
    },
  },
  {
    name: "plain references",
    text: "B=$A-x\n",
    expect: {
      node: { values: { B: "$A-x" } },
      python: { values: { B: "$A-x" } },
      go: { values: { B: "$A-x" }, expands: ["B"] },
      compose: { values: { B: "$A-x" }, expands: ["B"] },
      shell: { values: { B: "$A-x" }, expands: ["B"] },
    },
  },
  {
    name: "a reference with a default",
    text: "A=${B:-x}\n",
    expect: {
      node: { values: { A: "${B:-x}" } },
      python: { values: { A: "${B:-x}" }, expands: ["A"] },
      go: { values: { A: "${B:-x}" }, expands: ["A"] },
      compose: { values: { A: "${B:-x}" }, expands: ["A"] },
      shell: { values: { A: "${B:-x}" }, expands: ["A"] },
    },
  },
  {
    name: "a lower-case reference in double quotes",
    text: 'A="$lower"\n',
    expect: {
      node: { values: { A: "$lower" } },
      python: { values: { A: "$lower" } },
      go: { values: { A: "$lower" } },
      compose: { values: { A: "$lower" }, expands: ["A"] },
      shell: { values: { A: "$lower" }, expands: ["A"] },
    },
  },
  {
    name: "a command substitution",
    text: "B=$(echo hi)\n",
    expect: {
      node: { values: { B: "$(echo hi)" } },
      python: { values: { B: "$(echo hi)" } },
      go: { values: { B: "$(echo hi)" } },
      compose: { values: { B: "$(echo hi)" } },
      shell: { values: { B: "$(echo hi)" }, expands: ["B"] },
    },
  },
  {
    name: "escaped dollars",
    text: "A=\\$X\nB=$$X\n",
    expect: {
      node: { values: { A: "\\$X", B: "$$X" } },
      python: { values: { A: "\\$X", B: "$$X" } },
      go: { values: { A: "\\$X", B: "$$X" }, expands: ["A", "B"] },
      compose: { values: { A: "\\$X", B: "$$X" }, expands: ["A", "B"] },
      shell: { values: { A: "$X", B: "$$X" }, expands: ["B"] },
    },
  },
  {
    name: "an empty reference",
    text: "A=${}\nB=1\n",
    expect: {
      node: { values: { A: "${}", B: "1" } },
      python: { values: { A: "${}", B: "1" }, expands: ["A"] },
      go: { values: { A: "${}", B: "1" } },
      compose: { values: { A: "${}", B: "1" }, rejected: "notAnAssignment", expands: ["A"] },
      shell: { values: { B: "1" }, skipped: [1] },
    },
  },
  {
    name: "a tilde",
    text: "A=~/x\n",
    expect: {
      node: { values: { A: "~/x" } },
      python: { values: { A: "~/x" } },
      go: { values: { A: "~/x" } },
      compose: { values: { A: "~/x" } },
      shell: { values: { A: "~/x" }, expands: ["A"] },
    },
  },
  {
    name: "text after a closing quote",
    text: 'A="foo"bar\nB=1\n',
    expect: {
      node: { values: { A: '"foo"bar', B: "1" } },
      python: { values: { B: "1" }, skipped: [1] },
      go: { values: { A: "foo", B: "1" }, rejected: "textAfterQuote" },
      // "bar" is read as a key of its own, taken from the environment.
      compose: { values: { A: "foo", B: "1" }, skipped: [1] },
      shell: { values: { A: "foobar", B: "1" } },
    },
  },
  {
    name: "a second assignment after a closing quote",
    text: 'A="foo" B=2\n',
    expect: {
      node: { values: { A: '"foo" B=2' } },
      python: { values: {}, skipped: [1] },
      go: { values: { A: "foo", B: "2" } },
      compose: { values: { A: "foo", B: "2" } },
      shell: { values: { A: "foo", B: "2" } },
    },
  },
  {
    name: "two words after =",
    text: "A=1 B=2\nC=foo bar\nD=1\n",
    expect: {
      node: { values: { A: "1 B=2", C: "foo bar", D: "1" } },
      python: { values: { A: "1 B=2", C: "foo bar", D: "1" } },
      go: { values: { A: "1 B=2", C: "foo bar", D: "1" } },
      compose: { values: { A: "1 B=2", C: "foo bar", D: "1" } },
      // "bar" runs as a command, with C set for it alone.
      shell: { values: { A: "1", B: "2", D: "1" }, skipped: [2] },
    },
  },
  {
    name: "a semicolon",
    text: "A=1;B=2\n",
    expect: {
      node: { values: { A: "1;B=2" } },
      python: { values: { A: "1;B=2" } },
      go: { values: { A: "1;B=2" } },
      compose: { values: { A: "1;B=2" } },
      shell: { values: { A: "1", B: "2" } },
    },
  },
  {
    name: "an unclosed quote",
    text: 'A="foo\nB=1\n',
    expect: {
      node: { values: { A: '"foo', B: "1" } },
      python: { values: { B: "1" }, skipped: [1] },
      go: { values: { B: "1" }, rejected: "unclosedQuote" },
      compose: { values: { B: "1" }, rejected: "unclosedQuote" },
      // The quote takes the rest of the file.
      shell: { values: {}, skipped: [1] },
    },
  },
  {
    name: "a bare value over two lines",
    text: "A=foo\nbar\nC=1\n",
    expect: {
      node: { values: { A: "foo", C: "1" }, skipped: [2] },
      python: { values: { A: "foo", C: "1" }, skipped: [2] },
      go: { values: { A: "foo", C: "1" }, rejected: "noEquals" },
      compose: { values: { A: "foo", C: "1" }, skipped: [2] },
      shell: { values: { A: "foo", C: "1" }, skipped: [2] },
    },
  },
  {
    name: "a bare value over two lines, the second with a blank",
    text: "A=foo\nbar baz\nC=1\n",
    expect: {
      node: { values: { A: "foo", C: "1" }, skipped: [2] },
      python: { values: { A: "foo", C: "1" }, skipped: [2] },
      go: { values: { A: "foo", C: "1" }, rejected: "noEquals" },
      compose: { values: { A: "foo", C: "1" }, rejected: "blankInKey" },
      shell: { values: { A: "foo", C: "1" }, skipped: [2] },
    },
  },
  {
    name: "backslash at the end of a bare value",
    text: "A=a\\\nb\n",
    expect: {
      node: { values: { A: "a\\" }, skipped: [2] },
      python: { values: { A: "a\\" }, skipped: [2] },
      go: { values: { A: "a\\" }, rejected: "noEquals" },
      compose: { values: { A: "a\\" }, skipped: [2] },
      shell: { values: { A: "ab" } },
    },
  },
  {
    name: "backslash at the end of a line in double quotes",
    text: 'A="a\\\nb"\n',
    expect: {
      node: { values: { A: "a\\\nb" } },
      python: { values: { A: "a\\\nb" } },
      go: { values: { A: "a\nb" } },
      compose: { values: { A: "a\\\nb" } },
      shell: { values: { A: "ab" } },
    },
  },
  {
    name: "a dot in the key",
    text: "A.B=foo\n",
    expect: {
      node: { values: { "A.B": "foo" } },
      python: { values: { "A.B": "foo" } },
      go: { values: { "A.B": "foo" } },
      compose: { values: { "A.B": "foo" } },
      shell: { values: {}, skipped: [1] },
    },
  },
  {
    name: "a dash in the key",
    text: "A-B=foo\nC=1\n",
    expect: {
      node: { values: { "A-B": "foo", C: "1" } },
      python: { values: { "A-B": "foo", C: "1" } },
      go: { values: { C: "1" }, rejected: "dashInKey" },
      compose: { values: { "A-B": "foo", C: "1" } },
      shell: { values: { C: "1" }, skipped: [1] },
    },
  },
  {
    name: "a blank in the key",
    text: "A B=foo\nC=1\n",
    expect: {
      node: { values: { C: "1" }, skipped: [1] },
      python: { values: { C: "1" }, skipped: [1] },
      go: { values: { "A B": "foo", C: "1" } },
      compose: { values: { C: "1" }, rejected: "blankInKey" },
      shell: { values: { C: "1" }, skipped: [1] },
    },
  },
  {
    name: "blanks around =",
    text: "A = 1\n",
    expect: {
      node: { values: { A: "1" } },
      python: { values: { A: "1" } },
      go: { values: { A: "1" } },
      compose: { values: { A: "1" } },
      shell: { values: {}, skipped: [1] },
    },
  },
  {
    name: "a colon instead of =",
    text: "A: foo\n",
    expect: {
      node: { values: { A: "foo" } },
      python: { values: {}, skipped: [1] },
      go: { values: { A: "foo" } },
      compose: { values: { A: "foo" } },
      shell: { values: {}, skipped: [1] },
    },
  },
  {
    name: "a key without =",
    text: "A\nB=1\n",
    expect: {
      node: { values: { B: "1" }, skipped: [1] },
      python: { values: { B: "1" }, skipped: [1] },
      go: { values: { B: "1" }, rejected: "noEquals" },
      compose: { values: { B: "1" }, skipped: [1] },
      shell: { values: { B: "1" }, skipped: [1] },
    },
  },
  {
    name: "export and a key without =",
    text: "export A\n",
    expect: {
      node: { values: {}, skipped: [1] },
      python: { values: {}, skipped: [1] },
      go: { values: {}, rejected: "noEquals" },
      compose: { values: {}, skipped: [1] },
      shell: { values: {}, skipped: [1] },
    },
  },
  {
    // With no line feed after it the Go readers take the word for the value
    // of an empty key and load the file.
    name: "a last line without = and without a line end",
    text: "A=1\nB",
    expect: {
      node: { values: { A: "1" }, skipped: [2] },
      python: { values: { A: "1" }, skipped: [2] },
      go: { values: { A: "1" }, skipped: [2] },
      compose: { values: { A: "1" }, skipped: [2] },
      shell: { values: { A: "1" }, skipped: [2] },
    },
  },
  {
    name: "a key in single quotes",
    text: "'A'=1\nB=2\n",
    expect: {
      node: { values: { B: "2" }, skipped: [1] },
      python: { values: { A: "1", B: "2" } },
      go: { values: { B: "2" }, rejected: "notAnAssignment" },
      compose: { values: { B: "2" }, rejected: "notAnAssignment" },
      shell: { values: { B: "2" }, skipped: [1] },
    },
  },
  {
    name: "a byte order mark",
    text: "\uFEFFA=1\nB=2\n",
    expect: {
      node: { values: { A: "1", B: "2" } },
      python: { values: { "\uFEFFA": "1", B: "2" } },
      go: { values: { A: "1", B: "2" }, rejected: "byteOrderMark" },
      compose: { values: { A: "1", B: "2" } },
      shell: { values: { B: "2" }, skipped: [1] },
    },
  },
  {
    name: "a carriage return inside a bare value",
    text: "A=1\rB=2\n",
    expect: {
      node: { values: { A: "1", B: "2" } },
      python: { values: { A: "1", B: "2" } },
      go: { values: { A: "1", B: "2" } },
      compose: { values: { A: "1\rB=2" } },
      shell: { values: { A: "1\rB=2" } },
    },
  },
  {
    name: "a carriage return inside double quotes",
    text: 'A="x\ry"\n',
    expect: {
      node: { values: { A: "x\ny" } },
      python: { values: { A: "x\ny" } },
      go: { values: { A: "x\ry" } },
      compose: { values: { A: "x\ry" } },
      shell: { values: { A: "x\ry" } },
    },
  },
];
