// What a loader makes of the values of a file that hold references: the
// expansion each loader runs after it reads a value (./python.ts, ./go.ts,
// ./compose.ts, ./shell.ts, and dotenv-expand for JavaScript tools that add
// it, ./dotenvExpand.ts). Loaders that expand as they read (all but
// dotenv-expand) resolve a name from the values set above it; dotenv-expand
// from the whole file. Names set nowhere are left as written, and said to
// come from the environment the program runs in.

import type { FileReading, LoaderId, Variable } from "@/lib/reading/types";
import { Holes, type ExpandedValue } from "@/lib/reading/expand/holes";
import type { Scope, StartEnvironment } from "@/lib/reading/expand/scope";
import { expandPython } from "@/lib/reading/expand/python";
import { expandGo } from "@/lib/reading/expand/go";
import { expandCompose } from "@/lib/reading/expand/compose";
import { expandShell, type ShellScope } from "@/lib/reading/expand/shell";
import { expand } from "@/lib/reading/expand/dotenvExpand";
import { doubleQuotedTemplate } from "@/lib/reading/compose";

export type { ExpandedValue } from "@/lib/reading/expand/holes";
export type { StartEnvironment } from "@/lib/reading/expand/scope";
export { Holes } from "@/lib/reading/expand/holes";

/** How references are expanded: a loader's own way, dotenv-expand's after Node's reading, or not at all. */
export type Expansion = "python" | "go" | "compose" | "shell" | "dotenv-expand" | "none";

/** The expansion a loader runs by itself; Node's needs dotenv-expand beside it (`nodeExpands`). */
export function expansionOf(loader: LoaderId, nodeExpands = false): Expansion {
  if (loader === "node") return nodeExpands ? "dotenv-expand" : "none";
  return loader;
}

/** The expansions that go from top to bottom, each value seeing the ones set above it. */
export type LineByLine = Exclude<Expansion, "dotenv-expand" | "none">;

/** The values set so far as a loader that expands line by line sees them, and the environment it starts in. */
export interface Expanding {
  /** Values set so far (expanded, with holes); the loader adds the file's as it goes. */
  set: Map<string, string>;
  start: StartEnvironment;
  holes: Holes | null;
}

/** The written text of a variable's value (its quotes included). */
export function writtenValue(reading: FileReading, variable: Variable): string {
  const lineStart = reading.lineStarts[variable.first]!;
  return reading.text.slice(lineStart + variable.valueStart, lineStart + variable.valueEnd);
}

/** Each variable's value after `expansion`, with holes, in file order; `state.set` ends as the file leaves it. */
export function expandLineByLine(reading: FileReading, expansion: LineByLine, state: Expanding): string[] {
  const { set, start, holes } = state;
  const fromStart = (name: string) => start?.get(name);
  const scope: ShellScope = {
    holes,
    get:
      expansion === "go"
        ? (name) => set.get(name)
        : expansion === "compose"
          ? (name) => fromStart(name) ?? set.get(name)
          : (name) => set.get(name) ?? fromStart(name),
    set: (name, value) => set.set(name, value),
  };
  return reading.variables.map((variable) => {
    const value = expandOne(reading, variable, expansion, scope);
    set.set(variable.key, value);
    return value;
  });
}

function expandOne(reading: FileReading, variable: Variable, expansion: LineByLine, scope: ShellScope & Scope): string {
  switch (expansion) {
    case "python":
      return expandPython(variable.value, scope);
    case "go":
      return variable.quote === "single" ? variable.value : expandGo(variable.value, scope);
    case "compose":
      if (variable.quote === "single") return variable.value;
      return expandCompose(variable.quote === "double" ? doubleQuotedTemplate(writtenValue(reading, variable)) : variable.value, scope);
    case "shell":
      return variable.value.includes("$") || variable.value.includes("`") || variable.value.startsWith("~")
        ? expandShell(writtenValue(reading, variable), scope)
        : variable.value;
  }
}

/** The file's values as dotenv reads them (the last of a key counts, keys in order of first appearance). */
export function parsedValues(reading: FileReading): Record<string, string> {
  const parsed: Record<string, string> = {};
  for (const variable of reading.variables) parsed[variable.key] = variable.value;
  return parsed;
}

/**
 * What `expansion` makes of each value of the file read alone, by variable
 * index: null where it replaces nothing (and, for dotenv-expand, where a
 * later assignment of the key counts instead).
 */
export function expandReading(reading: FileReading, expansion: Expansion, start: StartEnvironment = null): (ExpandedValue | null)[] {
  if (expansion === "none") return reading.variables.map(() => null);
  const holes = start === null ? new Holes() : null;
  let values: (string | null)[];
  if (expansion === "dotenv-expand") {
    const parsed = parsedValues(reading);
    // dotenv.config() has put the file's values beside the environment's (which win).
    const processEnv: Record<string, string> = { ...Object.fromEntries(start ?? []) };
    for (const key in parsed) if (!Object.hasOwn(processEnv, key)) processEnv[key] = parsed[key]!;
    expand(parsed, processEnv, holes);
    const lastOf = new Map<string, number>();
    reading.variables.forEach((variable, index) => lastOf.set(variable.key, index));
    values = reading.variables.map((variable, index) => (lastOf.get(variable.key) === index ? parsed[variable.key]! : null));
  } else {
    values = expandLineByLine(reading, expansion, { set: new Map(), start, holes });
  }
  return values.map((value, index) => {
    if (value === null) return null;
    const restored = holes ? holes.restore(value) : { value, outside: [] };
    const variable = reading.variables[index]!;
    return restored.value === variable.value && restored.outside.length === 0 ? null : restored;
  });
}
