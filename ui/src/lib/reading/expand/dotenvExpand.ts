// The expansion JavaScript tools run after dotenv: `dotenv-expand`, in the
// three forms the conventions use. Each is the package's own steps, written
// again here with the page's holes (./holes.ts) for names the page cannot
// know; with a known environment they give what the package gives, quirks
// included (a string replacement reads "$&" and "$$" in the value it puts in;
// a self-reference reads as its default).
//
// - expand: dotenv-expand 12, as a program runs it after dotenv.config():
//   the file's values are in process.env beside the environment's, and each
//   key sees the keys expanded before it.
// - expandAsVite: the copy Vite carries, run once over all its files merged,
//   where each key sees every other key of those files.
// - expandAsNext: the older copy Next.js carries, run file by file (highest
//   priority first), each file seeing what the files before it set.

import type { Holes } from "@/lib/reading/expand/holes";

type Values = Record<string, string>;

function resolveEscapeSequences(value: string): string {
  return value.replace(/\\\$/g, "$");
}

// The package looks names up in `{ ...runningParsed, ...processEnv }`, built
// for every value; looked up here without the copy (the same answers, the
// prototype's names included), which keeps a file of thousands of keys from
// costing a copy of all of them per key.
function lookupIn(processEnv: Values, runningParsed: Values): { has(key: string): boolean; get(key: string): string | undefined } {
  return {
    has: (key) => Object.hasOwn(processEnv, key) || Object.hasOwn(runningParsed, key),
    get: (key) => (Object.hasOwn(processEnv, key) ? processEnv[key] : Object.hasOwn(runningParsed, key) ? runningParsed[key] : ({} as Values)[key]),
  };
}

function expandValue(value: string, processEnv: Values, runningParsed: Values, holes: Holes | null): string {
  const env = lookupIn(processEnv, runningParsed);
  const regex = /(?<!\\)\${([^{}]+)}|(?<!\\)\$([A-Za-z_][A-Za-z0-9_]*)/g;
  let result = value;
  let match: RegExpExecArray | null;
  const seen = new Set<string>();
  while ((match = regex.exec(result)) !== null) {
    seen.add(result);
    const [template, bracedExpression, unbracedExpression] = match;
    const expression = (bracedExpression || unbracedExpression)!;
    const opMatch = expression.match(/(:\+|\+|:-|-)/);
    const splitter = opMatch ? opMatch[0] : null;
    // The package splits on its splitter even when there is none (null reads as "null").
    const r = expression.split(String(splitter));
    let defaultValue: string;
    let found: string | null | undefined;
    const key = r.shift()!;
    if (holes && !env.has(key)) {
      result = result.replace(template, holes.hole(template, [key]));
      regex.lastIndex = 0;
      continue;
    }
    if (splitter === ":+" || splitter === "+") {
      defaultValue = env.get(key) ? r.join(String(splitter)) : "";
      found = null;
    } else {
      defaultValue = r.join(String(splitter));
      found = env.get(key);
    }
    if (found) {
      result = seen.has(found) ? result.replace(template, defaultValue) : result.replace(template, found);
    } else {
      result = result.replace(template, defaultValue);
    }
    if (result === runningParsed[key]) break;
    regex.lastIndex = 0;
  }
  return result;
}

/** dotenv-expand 12's expand({ parsed, processEnv }): both are changed as the package changes them. */
export function expand(parsed: Values, processEnv: Values, holes: Holes | null): void {
  const runningParsed: Values = {};
  for (const key in parsed) {
    let value = parsed[key]!;
    if (processEnv[key] && processEnv[key] !== value) value = processEnv[key];
    else value = expandValue(value, processEnv, runningParsed, holes);
    parsed[key] = resolveEscapeSequences(value);
    runningParsed[key] = resolveEscapeSequences(value);
  }
  for (const processKey in parsed) processEnv[processKey] = parsed[processKey]!;
}

/** Vite's copy: each key expanded against all of `parsed` as it stands (the keys before it already expanded). */
export function expandAsVite(parsed: Values, processEnv: Values, holes: Holes | null): void {
  for (const key in parsed) {
    let value = parsed[key]!;
    if (processEnv[key] && processEnv[key] !== value) value = processEnv[key];
    else value = expandValue(value, processEnv, parsed, holes);
    parsed[key] = resolveEscapeSequences(value);
  }
  for (const processKey in parsed) processEnv[processKey] = parsed[processKey]!;
}

/**
 * The number of nested steps after which Next.js's copy, which calls itself
 * once per reference, has run out of stack: a reference cycle gets there,
 * and the file then fails to load.
 */
const NEXT_STEPS = 10_000;

/** Next.js's copy; false when it fails (a reference cycle), which loses the whole file. */
export function expandAsNext(parsed: Values, processEnv: Values, holes: Holes | null): boolean {
  for (const key in parsed) {
    const start = Object.prototype.hasOwnProperty.call(processEnv, key) ? processEnv[key]! : parsed[key]!;
    const value = interpolateAsNext(start, processEnv, parsed, holes);
    if (value === null) return false;
    parsed[key] = resolveEscapeSequences(value);
  }
  for (const key in parsed) processEnv[key] = parsed[key]!;
  return true;
}

const UNESCAPED_DOLLAR = /(?!(?<=\\))\$/g;
const NEXT_REFERENCE = /((?!(?<=\\))\${?([\w]+)(?::-([^}\\]*))?}?)/;

// The last "$" not after a backslash is replaced first, then the one before
// it, and so on; the text replaced is the first place that reads like that
// reference, which need not be the one found.
function interpolateAsNext(value: string, env: Values, parsed: Values, holes: Holes | null): string | null {
  let result = value;
  for (let step = 0; step < NEXT_STEPS; step++) {
    const dollars = Array.from(result.matchAll(UNESCAPED_DOLLAR));
    if (dollars.length === 0) return result;
    const match = result.slice(dollars[dollars.length - 1]!.index).match(NEXT_REFERENCE);
    if (match == null) return result;
    const [, reference, name, fallback] = match as unknown as [string, string, string, string | undefined];
    const unknown = holes && !Object.hasOwn(env, name) && !Object.hasOwn(parsed, name);
    result = result.replace(reference, unknown ? holes.hole(reference, [name]) : env[name] || fallback || parsed[name] || "");
  }
  return null;
}
