// A loader's parse placed on the page's lines: each variable with the lines
// it spans, and what the loader makes of every line, whether it says so
// (a problem) or passes it over without a word.

import type { Assignment, FileReading, LineProblem, LineReading, LoaderId, Problem, ProblemReason, Reader, Variable } from "@/lib/reading/types";
import { lineAt } from "@/lib/reading/fileReading";
import { nodeReader } from "@/lib/reading/node";
import { readPython } from "@/lib/reading/python";
import { readGo } from "@/lib/reading/go";
import { readCompose } from "@/lib/reading/compose";
import { readShell } from "@/lib/reading/shell";

/** Each loader's own parse of a file's text (its assignments, or why it refuses the file), and how far an edit reaches in it. */
export const READERS: Record<LoaderId, Reader> = {
  node: nodeReader,
  python: { read: readPython },
  go: { read: readGo },
  compose: { read: readCompose },
  shell: { read: readShell },
};

const BLANK_LINE = /^[\s\uFEFF]*$/;
const COMMENT_LINE = /^[\s\uFEFF]*#/;

/** How `loader` reads `text` (lines separated by "\n"). */
export function readText(text: string, loader: LoaderId): FileReading {
  const lineStarts = [0];
  for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) lineStarts.push(at + 1);
  const parse = READERS[loader].read(text);
  const variables = parse.assignments.map((assignment) => place(assignment, lineStarts));
  const lines: (LineReading | undefined)[] = new Array(lineStarts.length);
  variables.forEach((variable, index) => {
    lines[variable.first] ??= { kind: "variable", index };
    for (let line = variable.first + 1; line <= variable.last; line++) {
      lines[line] ??= { kind: "continuation", index };
    }
  });
  const problems: LineProblem[] = parse.problems.map((problem) => placeProblem(problem, lineStarts));
  // The first problem the loader saw on each line.
  const said = new Map<number, LineProblem>();
  for (const problem of problems) if (!said.has(problem.line)) said.set(problem.line, problem);
  for (let line = 0; line < lines.length; line++) {
    if (lines[line] !== undefined) continue;
    const problem = said.get(line);
    const content = text.slice(lineStarts[line], (lineStarts[line + 1] ?? text.length + 1) - 1);
    if (problem) {
      lines[line] = { kind: "skipped", reason: problem.reason, fatal: problem.fatal, ...keyOf(problem) };
    } else if (BLANK_LINE.test(content)) {
      lines[line] = { kind: "blank" };
    } else if (COMMENT_LINE.test(content)) {
      lines[line] = { kind: "comment" };
    } else {
      // A loader that skips lines silently (Node's) says nothing about them.
      const skipped = silentlySkipped(content);
      lines[line] = { kind: "skipped", fatal: false, ...skipped };
      problems.push({ line, fatal: false, ...skipped });
    }
  }
  problems.sort((a, b) => a.line - b.line);
  return {
    loader,
    text,
    lineStarts,
    variables,
    lines: lines as LineReading[],
    problems,
    rejected: problems.find((problem) => problem.fatal) ?? null,
  };
}

function keyOf(problem: LineProblem): { key?: string } {
  return problem.key === undefined ? {} : { key: problem.key };
}

function place(assignment: Assignment, lineStarts: readonly number[]): Variable {
  const first = lineAt(lineStarts, assignment.keyStart);
  const start = lineStarts[first]!;
  // A value's end is just after its last character: the line of that character.
  const end = Math.max(assignment.valueEnd - 1, assignment.valueStart);
  return {
    key: assignment.key,
    value: assignment.value,
    first,
    last: Math.max(first, lineAt(lineStarts, end)),
    quote: assignment.quote,
    hasExport: assignment.hasExport,
    expands: assignment.expands,
    keyStart: assignment.keyStart - start,
    keyEnd: assignment.keyEnd - start,
    valueStart: assignment.valueStart - start,
    valueEnd: assignment.valueEnd - start,
  };
}

function placeProblem(problem: Problem, lineStarts: readonly number[]): LineProblem {
  const placed: LineProblem = { line: lineAt(lineStarts, problem.at), reason: problem.reason, fatal: problem.fatal };
  if (problem.key !== undefined) placed.key = problem.key;
  return placed;
}

const BARE_KEY = /^[\s\uFEFF]*(?:export\s+)?([^\s=#]+)\s*(?:#.*)?$/;

function silentlySkipped(content: string): { reason: ProblemReason; key?: string } {
  const bare = BARE_KEY.exec(content);
  if (bare) return { reason: "noEquals", key: bare[1]! };
  return { reason: "notAnAssignment" };
}
