// The Python, Go, Compose and shell readers against the shared table of
// cases (measured on the loaders themselves), then where they place keys,
// values and problems in the text.

import { describe, expect, it } from "vitest";
import { READING_CASES, type LoaderExpectation } from "@/test/readingCases";
import { readCompose } from "@/lib/reading/compose";
import { readGo } from "@/lib/reading/go";
import { readPython } from "@/lib/reading/python";
import { readShell } from "@/lib/reading/shell";
import type { Assignment, LoaderReader, QuoteStyle } from "@/lib/reading/types";

const READERS = { python: readPython, go: readGo, compose: readCompose, shell: readShell } as const;
type ReaderId = keyof typeof READERS;
const ALL = Object.keys(READERS) as ReaderId[];

function lineNumberOf(text: string, offset: number): number {
  let line = 1;
  for (let at = text.indexOf("\n"); at !== -1 && at < offset; at = text.indexOf("\n", at + 1)) line++;
  return line;
}

// The reading in the table's terms.
function summarize(text: string, read: LoaderReader): LoaderExpectation {
  const parse = read(text);
  const last = new Map<string, Assignment>();
  for (const assignment of parse.assignments) last.set(assignment.key, assignment);
  const summary: LoaderExpectation = {
    values: Object.fromEntries([...last].map(([key, assignment]) => [key, assignment.value])),
  };
  const fatal = parse.problems.find((problem) => problem.fatal);
  if (fatal) summary.rejected = fatal.reason;
  const skipped = parse.problems.filter((problem) => !problem.fatal).map((problem) => lineNumberOf(text, problem.at));
  if (skipped.length > 0) summary.skipped = [...new Set(skipped)].sort((a, b) => a - b);
  const expands = [...last.values()].filter((assignment) => assignment.expands).map((assignment) => assignment.key);
  if (expands.length > 0) summary.expands = expands.sort();
  return summary;
}

function sorted(expectation: LoaderExpectation): LoaderExpectation {
  return {
    ...expectation,
    ...(expectation.skipped ? { skipped: [...expectation.skipped].sort((a, b) => a - b) } : {}),
    ...(expectation.expands ? { expands: [...expectation.expands].sort() } : {}),
  };
}

describe.each(ALL)("%s reader", (id) => {
  it.each(READING_CASES.map((row) => [row.name, row] as const))("%s", (_name, row) => {
    expect(summarize(row.text, READERS[id])).toEqual(sorted(row.expect[id]));
  });
});

describe("where keys and values are", () => {
  // `written` is the value's text as it stands in the file, quotes included.
  const cases: { name: string; text: string; key: string; written: string; quote: QuoteStyle; hasExport: boolean }[] = [
    { name: "single-quoted after export", text: "export  KEY='a b' # c\n", key: "KEY", written: "'a b'", quote: "single", hasExport: true },
    { name: "bare with a comment", text: "#c\n  KEY=foo  # c\n", key: "KEY", written: "foo", quote: "none", hasExport: false },
    { name: "double-quoted over lines", text: 'X=1\nKEY="l1\nl2"\nY=2\n', key: "KEY", written: '"l1\nl2"', quote: "double", hasExport: false },
    { name: "empty", text: "KEY=\nY=2\n", key: "KEY", written: "", quote: "none", hasExport: false },
    { name: "empty before a comment", text: "KEY='' # c\n", key: "KEY", written: "''", quote: "single", hasExport: false },
  ];
  it.each(ALL.flatMap((id) => cases.map((row) => [id, row.name, row] as const)))("%s: %s", (id, _name, row) => {
    const found = READERS[id](row.text).assignments.filter((assignment) => assignment.key === row.key);
    expect(found).toHaveLength(1);
    const assignment = found[0]!;
    expect(row.text.slice(assignment.keyStart, assignment.keyEnd)).toBe(row.key);
    expect(assignment.keyStart).toBe(row.text.indexOf(row.key + "="));
    expect(row.text.slice(assignment.valueStart, assignment.valueEnd)).toBe(row.written);
    expect(assignment.valueStart).toBe(assignment.keyEnd + 1);
    expect(assignment.quote).toBe(row.quote);
    expect(assignment.hasExport).toBe(row.hasExport);
  });

  it("puts a value read after blanks around = where it is written", () => {
    const text = "A = 'x' # c\n";
    for (const id of ["python", "go", "compose"] as const) {
      const [assignment] = READERS[id](text).assignments;
      expect(text.slice(assignment!.valueStart, assignment!.valueEnd), id).toBe("'x'");
      expect(text.slice(assignment!.keyStart, assignment!.keyEnd), id).toBe("A");
    }
  });

  it("lists a key assigned twice twice, in order", () => {
    for (const id of ALL) {
      const assignments = READERS[id]("A=1\nB=2\nA=3\n").assignments;
      expect(assignments.map((assignment) => `${assignment.key}=${assignment.value}@${assignment.valueStart}`), id).toEqual([
        "A=1@2",
        "B=2@6",
        "A=3@10",
      ]);
    }
  });
});

describe("problems", () => {
  const cases: {
    reader: ReaderId;
    text: string;
    problems: { line: number; reason: string; fatal: boolean; key?: string }[];
    keys: string[];
  }[] = [
    { reader: "go", text: "A=1\nB-C=2\nD=3\n", problems: [{ line: 2, reason: "dashInKey", fatal: true }], keys: ["A", "D"] },
    { reader: "go", text: 'A="foo"bar\nB=1\n', problems: [{ line: 1, reason: "textAfterQuote", fatal: true }], keys: ["A", "B"] },
    { reader: "go", text: 'A=1\nB="x\nC=3\n', problems: [{ line: 2, reason: "unclosedQuote", fatal: true, key: "B" }], keys: ["A", "C"] },
    { reader: "go", text: "A=1\nB\nC=3\n", problems: [{ line: 2, reason: "noEquals", fatal: true, key: "B" }], keys: ["A", "C"] },
    { reader: "go", text: "\uFEFFA=1\n", problems: [{ line: 1, reason: "byteOrderMark", fatal: true }], keys: ["A"] },
    { reader: "compose", text: "A=1\nB C=2\nD=3\n", problems: [{ line: 2, reason: "blankInKey", fatal: true, key: "B C" }], keys: ["A", "D"] },
    { reader: "compose", text: "A=1\nB\nC=3\n", problems: [{ line: 2, reason: "noEquals", fatal: false, key: "B" }], keys: ["A", "C"] },
    { reader: "compose", text: "A=${B C}\n", problems: [{ line: 1, reason: "notAnAssignment", fatal: true, key: "A" }], keys: ["A"] },
    { reader: "python", text: 'A=1\nB="x"y\nC=3\n', problems: [{ line: 2, reason: "textAfterQuote", fatal: false, key: "B" }], keys: ["A", "C"] },
    { reader: "python", text: "A B=1\nC: 2\nD\n", problems: [
      { line: 1, reason: "blankInKey", fatal: false, key: "A" },
      { line: 2, reason: "notAnAssignment", fatal: false, key: "C:" },
      { line: 3, reason: "noEquals", fatal: false, key: "D" },
    ], keys: [] },
    // A quote left open takes the lines after it, up to the next quote.
    { reader: "python", text: 'A="x\nB=1\nC="y"\n', problems: [{ line: 1, reason: "textAfterQuote", fatal: false, key: "A" }], keys: [] },
    { reader: "shell", text: "A=1\nB=foo bar\nC=3\n", problems: [{ line: 2, reason: "notAnAssignment", fatal: false, key: "B" }], keys: ["A", "C"] },
    { reader: "shell", text: "A=1\nB='x\nC=3\n", problems: [{ line: 2, reason: "unclosedQuote", fatal: false }], keys: ["A"] },
    { reader: "shell", text: "export A=1 b-c=2 D\n", problems: [
      { line: 1, reason: "dashInKey", fatal: false },
      { line: 1, reason: "noEquals", fatal: false, key: "D" },
    ], keys: ["A"] },
    { reader: "shell", text: "A\nB C=1\nD.E=2\n", problems: [
      { line: 1, reason: "noEquals", fatal: false, key: "A" },
      { line: 2, reason: "blankInKey", fatal: false },
      { line: 3, reason: "notAnAssignment", fatal: false },
    ], keys: [] },
  ];
  it.each(cases.map((row) => [row.reader, JSON.stringify(row.text), row] as const))("%s %s", (_reader, _text, row) => {
    const parse = READERS[row.reader](row.text);
    expect(parse.problems.map(({ at, ...rest }) => ({ line: lineNumberOf(row.text, at), ...rest }))).toEqual(row.problems);
    expect(parse.assignments.map((assignment) => assignment.key)).toEqual(row.keys);
  });
});
