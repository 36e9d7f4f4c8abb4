// The problems of one env file, found from how the loaders read it: files a
// loader refuses, values loaders read differently, keys set twice, lines
// without "=", references and commands, credentials where they leak, and
// style. Pure: the same lines, loader and context give the same list, which
// the views put into sentences (a value never appears in one).

import { secretKind } from "@/lib/checks/secrets";
import { lineOf, readLines, valueMap, type FileReading, type LoaderId, type Variable } from "@/lib/reading/reading";
import { CHECKED_LOADERS } from "@/lib/reading/writeBack";
import { fixFor, moreFixesFor } from "@/lib/checks/fixes";
import type { CheckContext, CheckId, FileProblem, Severity } from "@/lib/checks/types";
import { BLANK, EQUALS_WITH_BLANKS, TRAILING_BLANKS, insideValue } from "@/lib/checks/lines";

// The views name the problems through this module, the checks' public face.
export type { CheckContext, CheckId, FileProblem, FixId, Severity } from "@/lib/checks/types";

/** The loaders whose refusal of a file is an error: they load nothing at all then. */
export const REFUSING_LOADERS: readonly LoaderId[] = ["compose", "go"];

const SEVERITY_ORDER: Record<Severity, number> = { error: 0, warning: 1, secret: 2, style: 3 };

// Names a program finds set without any env file; a reference to one is not a mistake.
const SYSTEM_NAMES = new Set(["HOME", "PATH", "USER", "LOGNAME", "PWD", "SHELL", "HOSTNAME", "LANG", "TMPDIR", "TERM", "UID"]);

// A reference: ${NAME...} or $NAME. After the name, ":-", "-", ":=", "=",
// ":?", "?" or ":+" give what to use when it is unset, so such a reference
// is never "not set".
const REFERENCE = /\$(?:\{([A-Za-z_][A-Za-z0-9_]*)([^}]*)\}|([A-Za-z_][A-Za-z0-9_]*))/g;
const UNCLOSED_REFERENCE = /\$\{[^}]*$/;
const COMMAND = /\$\(/;

/** Every problem of the file, errors first, then in line order. */
export function checkFile(lines: readonly string[], loader: LoaderId, context: CheckContext): FileProblem[] {
  const own = readLines(lines, loader);
  const last = lastAssignments(own);
  const problems: FileProblem[] = [
    ...refusals(lines, loader),
    ...disagreements(lines, own, last, loader),
    ...duplicates(own, last),
    ...missingEquals(own),
    ...references(own, loader, context.nodeExpands === true),
    ...secrets(last, context),
    ...style(own),
  ];
  for (const problem of problems) {
    const fix = fixFor(problem, lines, loader, context);
    if (fix) problem.fix = fix;
    const more = moreFixesFor(fix);
    if (more.length > 0) problem.moreFixes = more;
  }
  // A line a refusing loader stops at says it once, as the error.
  const refusedLines = new Set(problems.filter((problem) => problem.check === "refused").map((problem) => problem.line));
  return problems
    .filter((problem) => problem.check !== "noEquals" || !refusedLines.has(problem.line))
    .sort((a, b) => SEVERITY_ORDER[a.severity] - SEVERITY_ORDER[b.severity] || a.line - b.line);
}

/** Whether a problem counts against the file: every error and warning, a secret where it should not be included. */
const counts = (problem: FileProblem) => problem.severity !== "style";

/** How many problems count against the file. */
export function countedProblems(problems: readonly FileProblem[]): number {
  return problems.filter(counts).length;
}

/** The worst of the problems that count: an error, else a warning (a secret warns); null with none. */
export function worstProblem(problems: readonly FileProblem[]): "error" | "warning" | null {
  if (problems.some((problem) => problem.severity === "error")) return "error";
  return problems.some(counts) ? "warning" : null;
}

function refusals(lines: readonly string[], loader: LoaderId): FileProblem[] {
  const ordered = [...REFUSING_LOADERS].sort((a, b) => Number(b === loader) - Number(a === loader));
  return ordered.flatMap((refusing) => {
    const { rejected } = readLines(lines, refusing);
    if (!rejected) return [];
    return [{ severity: "error" as const, check: "refused" as const, line: rejected.line, loader: refusing, reason: rejected.reason }];
  });
}

/** The last assignment of each key, by key. */
function lastAssignments(reading: FileReading): Map<string, Variable> {
  const last = new Map<string, Variable>();
  for (const variable of reading.variables) last.set(variable.key, variable);
  return last;
}

function disagreements(lines: readonly string[], own: FileReading, last: Map<string, Variable>, loader: LoaderId): FileProblem[] {
  // The chosen loader loads nothing: its values are no measure.
  if (own.rejected) return [];
  // A loader that refuses the file is reported as such, not key by key; one
  // that makes the same assignments in the same order agrees on every key.
  const others = CHECKED_LOADERS.filter((other) => other !== loader)
    .map((other) => ({ other, reading: readLines(lines, other) }))
    .filter(({ reading }) => reading.rejected === null && !sameAssignments(own, reading));
  if (others.length === 0) return [];
  const problems: FileProblem[] = [];
  for (const [key, variable] of last) {
    const differ = others
      .filter(({ reading }) => valueMap(reading).get(key) !== variable.value)
      .map(({ other }) => other);
    if (differ.length > 0) problems.push({ severity: "warning", check: "loadersDiffer", line: variable.first, key, loaders: differ });
  }
  return problems;
}

function sameAssignments(a: FileReading, b: FileReading): boolean {
  if (a.variables.length !== b.variables.length) return false;
  for (let index = 0; index < a.variables.length; index++) {
    const x = a.variables[index]!;
    const y = b.variables[index]!;
    if (x.key !== y.key || x.value !== y.value) return false;
  }
  return true;
}

function duplicates(own: FileReading, last: Map<string, Variable>): FileProblem[] {
  if (last.size === own.variables.length) return [];
  const byKey = new Map<string, Variable[]>();
  for (const variable of own.variables) {
    const seen = byKey.get(variable.key);
    if (seen) seen.push(variable);
    else byKey.set(variable.key, [variable]);
  }
  const problems: FileProblem[] = [];
  for (const [key, all] of byKey) {
    if (all.length < 2) continue;
    problems.push({
      severity: "warning",
      check: "duplicate",
      line: all[0]!.first,
      key,
      count: all.length,
      lastLine: all[all.length - 1]!.first,
    });
  }
  return problems;
}

function missingEquals(own: FileReading): FileProblem[] {
  const problems: FileProblem[] = [];
  own.lines.forEach((line, index) => {
    if (line.kind === "skipped" && line.reason === "noEquals" && line.key !== undefined) {
      problems.push({ severity: "warning", check: "noEquals", line: index, key: line.key });
    }
  });
  // A loader that takes a bare key from the environment (Go) reads it: still most do not.
  for (const variable of own.variables) {
    if (variable.valueStart === variable.valueEnd && !lineOf(own, variable.first).includes("=")) {
      problems.push({ severity: "warning", check: "noEquals", line: variable.first, key: variable.key });
    }
  }
  return problems;
}

// A reference to a name no line sets above it, as the loader expands: plain
// Node expands nothing (so `$NAME` is text), Node with dotenv-expand looks
// at the whole file, python-dotenv only at `${NAME}`.
function references(own: FileReading, loader: LoaderId, nodeExpands: boolean): FileProblem[] {
  const problems: FileProblem[] = [];
  const expands = loader !== "node" || nodeExpands;
  const setAbove = new Set<string>(loader === "node" ? own.variables.map((variable) => variable.key) : []);
  for (const variable of own.variables) {
    // Single quotes keep a value as written for the loaders that expand.
    if (variable.quote !== "single" && variable.value.includes("$")) {
      const { value, key, first: line } = variable;
      const reported = new Set<string>();
      for (const match of value.matchAll(REFERENCE)) {
        const name = match[1] ?? match[3]!;
        const fallback = match[2] ?? "";
        if (!expands || (loader === "python" && match[3] !== undefined)) continue;
        if (/^:?[-=?+]/.test(fallback) || setAbove.has(name) || SYSTEM_NAMES.has(name) || reported.has(name)) continue;
        reported.add(name);
        problems.push({ severity: "warning", check: "unsetReference", line, key, name });
      }
      if (expands && UNCLOSED_REFERENCE.test(value.replace(REFERENCE, ""))) {
        problems.push({ severity: "warning", check: "unclosedReference", line, key });
      }
      if (COMMAND.test(value)) problems.push({ severity: "warning", check: "command", line, key });
    }
    setAbove.add(variable.key);
  }
  return problems;
}

function secrets(last: Map<string, Variable>, { example, tracked }: CheckContext): FileProblem[] {
  if (!example && !tracked) return [];
  const problems: FileProblem[] = [];
  for (const [key, variable] of last) {
    const kind = secretKind(key, variable.value);
    if (!kind) continue;
    problems.push({ severity: "secret", check: example ? "secretInExample" : "secretTracked", line: variable.first, key, kind });
  }
  return problems;
}

function style(own: FileReading): FileProblem[] {
  const problems: FileProblem[] = [];
  const push = (check: CheckId, line: number, key?: string) =>
    problems.push({ severity: "style", check, line, ...(key === undefined ? {} : { key }) });
  for (const variable of own.variables) {
    const { key, first } = variable;
    if (/[a-z]/.test(key)) push("lowerCaseKey", first, key);
    if (!/^[A-Za-z_]/.test(key)) push("keyStart", first, key);
    const spaced = EQUALS_WITH_BLANKS.exec(lineOf(own, first));
    if (spaced && (spaced[2] !== "" || spaced[3] !== "")) push("blanksAroundEquals", first, key);
  }
  let blankRun = 0;
  for (let index = 0; index < own.lines.length; index++) {
    const text = lineOf(own, index);
    const last = index === own.lines.length - 1;
    // The empty piece after a final line feed is not a line of its own.
    if (last && text === "" && index > 0) break;
    if (BLANK.test(text)) {
      blankRun++;
      if (blankRun === 2) push("blankLines", index);
    } else {
      blankRun = 0;
    }
    if (TRAILING_BLANKS.test(text) && !insideValue(own, index) && own.lines[index]?.kind !== "continuation") {
      push("trailingBlanks", index);
    }
  }
  if (own.text !== "" && !own.text.endsWith("\n")) push("noFinalLineFeed", own.lines.length - 1);
  return problems;
}
