// What a program sees when a convention loads a project's env files in one
// mode: per key the value that wins, the file and line it comes from, and
// the values of other files it overrides. Each convention's loading runs as
// its own loader runs it (see conventions.ts), on the page's readings of
// the files; names set in no file are left as written (lib/reading/expand).

import type { FileReading, LoaderId } from "@/lib/reading/types";
import { Holes, expandLineByLine, expansionOf, parsedValues, type LineByLine, type StartEnvironment } from "@/lib/reading/expand/expand";
import { expand, expandAsNext, expandAsVite } from "@/lib/reading/expand/dotenvExpand";
import type { Convention } from "@/lib/environments/conventions";

/** One file's value of a key: the file, the line of its assignment that counts (from 0), and the value as read. */
export interface Origin {
  file: string;
  line: number;
  value: string;
}

export interface EnvironmentRow {
  key: string;
  /** The value the program gets, references expanded (those it cannot know left as written). */
  value: string;
  /** Names the value takes from the environment the program runs in. */
  outside: string[];
  from: Origin;
  /** The other files of the environment that set the key, whose values lose. */
  overrides: Origin[];
}

export interface ProjectEnvironment {
  /** The files loaded, in the order in which a later one wins (those that do not exist left out). */
  files: string[];
  /** Files the loader reads but fails on, so that none of their values count. */
  failed: string[];
  /** One row per key, in order of first appearance along `files`. */
  rows: EnvironmentRow[];
}

interface Winner {
  value: string;
  file: string;
}

/**
 * The environment of `order` (file names, a later one winning) under
 * `convention`, from the readings of the files that exist. `loader` is the
 * loader the files were read as; it expands them when the convention
 * expands line by line.
 */
export function computeEnvironment(
  convention: Convention,
  order: readonly string[],
  readings: ReadonlyMap<string, FileReading>,
  loader: LoaderId,
  start: StartEnvironment = null,
): ProjectEnvironment {
  const files = order.filter((name) => readings.has(name));
  const failed = files.filter((name) => readings.get(name)!.rejected !== null);
  const loaded = files.filter((name) => !failed.includes(name));
  const holes = start === null ? new Holes() : null;
  const winners = LOADINGS[convention.loading](loaded, readings, expansionOf(loader), start, holes, failed);
  const counted = loaded.filter((name) => !failed.includes(name));
  return { files, failed, rows: rowsOf(counted, readings, winners, holes) };
}

type Loading = (
  files: readonly string[],
  readings: ReadonlyMap<string, FileReading>,
  expansion: ReturnType<typeof expansionOf>,
  start: StartEnvironment,
  holes: Holes | null,
  failed: string[],
) => Map<string, Winner>;

const startValues = (start: StartEnvironment): Record<string, string> => Object.fromEntries(start ?? []);

const LOADINGS: Record<Convention["loading"], Loading> = {
  none(files, readings) {
    const winners = new Map<string, Winner>();
    for (const file of files) for (const variable of readings.get(file)!.variables) winners.set(variable.key, { value: variable.value, file });
    return winners;
  },
  vite(files, readings, _expansion, start, holes) {
    const parsed: Record<string, string> = {};
    const fileOf = new Map<string, string>();
    for (const file of files) {
      for (const [key, value] of Object.entries(parsedValues(readings.get(file)!))) {
        parsed[key] = value;
        fileOf.set(key, file);
      }
    }
    expandAsVite(parsed, startValues(start), holes);
    return new Map([...fileOf].map(([key, file]) => [key, { value: parsed[key]!, file }]));
  },
  "line-by-line"(files, readings, expansion, start, holes) {
    const winners = new Map<string, Winner>();
    const set = new Map<string, string>();
    for (const file of files) {
      const reading = readings.get(file)!;
      const values =
        expansion === "none" || expansion === "dotenv-expand"
          ? reading.variables.map((variable) => variable.value)
          : expandLineByLine(reading, expansion as LineByLine, { set, start, holes });
      reading.variables.forEach((variable, index) => winners.set(variable.key, { value: values[index]!, file }));
    }
    return winners;
  },
  // Next.js's processEnv: highest priority first; each file's values are
  // expanded against process.env as the files before left it, then written
  // into it; a key's first value wins.
  next(files, readings, _expansion, start, holes, failed) {
    const processEnv = startValues(start);
    const winners = new Map<string, Winner>();
    for (const file of [...files].reverse()) {
      const parsed = parsedValues(readings.get(file)!);
      if (!expandAsNext(parsed, processEnv, holes)) {
        failed.push(file);
        continue;
      }
      for (const key of Object.keys(parsed)) {
        if (!winners.has(key) && !Object.hasOwn(startValues(start), key)) winners.set(key, { value: parsed[key]!, file });
      }
    }
    return winners;
  },
  // Create React App: dotenv.config() then dotenv-expand, file by file,
  // highest priority first; process.env keeps a key's first value.
  cra(files, readings, _expansion, start, holes) {
    const processEnv = startValues(start);
    const fileOf = new Map<string, string>();
    for (const file of [...files].reverse()) {
      const parsed = parsedValues(readings.get(file)!);
      for (const key in parsed) {
        if (!Object.hasOwn(processEnv, key)) {
          processEnv[key] = parsed[key]!;
          fileOf.set(key, file);
        }
      }
      expand(parsed, processEnv, holes);
    }
    return new Map([...fileOf].map(([key, file]) => [key, { value: processEnv[key]!, file }]));
  },
  // Highest priority first, each value expanded against the lines above it
  // and the values the files before set; a key's first value wins.
  "first-line-by-line"(files, readings, expansion, start, holes) {
    const winners = new Map<string, Winner>();
    const lineByLine: LineByLine = expansion === "none" || expansion === "dotenv-expand" ? "shell" : expansion;
    for (const file of [...files].reverse()) {
      const reading = readings.get(file)!;
      const set = new Map([...winners].map(([key, winner]) => [key, winner.value]));
      const values = expandLineByLine(reading, lineByLine, { set, start, holes });
      reading.variables.forEach((variable, index) => {
        if (!winners.has(variable.key)) winners.set(variable.key, { value: values[index]!, file });
      });
    }
    return winners;
  },
};

function rowsOf(files: readonly string[], readings: ReadonlyMap<string, FileReading>, winners: ReadonlyMap<string, Winner>, holes: Holes | null): EnvironmentRow[] {
  // Each file's last assignment of each key, in order of first appearance.
  const origins = new Map<string, Origin[]>();
  for (const file of files) {
    const last = new Map<string, Origin>();
    for (const variable of readings.get(file)!.variables) last.set(variable.key, { file, line: variable.first, value: variable.value });
    for (const [key, origin] of last) {
      const list = origins.get(key);
      if (list) list.push(origin);
      else origins.set(key, [origin]);
    }
  }
  const rows: EnvironmentRow[] = [];
  for (const [key, list] of origins) {
    const winner = winners.get(key);
    if (!winner) continue;
    const from = list.find((origin) => origin.file === winner.file)!;
    const restored = holes ? holes.restore(winner.value) : { value: winner.value, outside: [] };
    rows.push({ key, value: restored.value, outside: restored.outside, from, overrides: list.filter((origin) => origin !== from) });
  }
  return rows;
}
