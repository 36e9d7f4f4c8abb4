// The example file of an env file (the committed template beside it that
// lists the keys a project expects) and how the open file's keys compare
// with it. Both files are read as the project's loader reads them.

import { keyEntries, readLines, type LoaderId } from "@/lib/reading/reading";
import { addVariable } from "@/lib/reading/writeBack";
import type { EnvFileRef } from "@/lib/types";

/** Names an example file goes by, in the order they are looked for. */
export const EXAMPLE_FILE_NAMES = [".env.example", ".env.sample", ".env.template", ".env.dist"] as const;

export function isExampleFile(fileName: string): boolean {
  return (EXAMPLE_FILE_NAMES as readonly string[]).includes(fileName);
}

/**
 * The example file of `file` among `files` (the scan's files): the first
 * name of EXAMPLE_FILE_NAMES that one of them has in the same folder. Null
 * when there is none, and for an example file itself: it has no example.
 */
export function exampleFileOf(file: EnvFileRef, files: readonly EnvFileRef[]): EnvFileRef | null {
  if (isExampleFile(file.fileName)) return null;
  for (const name of EXAMPLE_FILE_NAMES) {
    const found = files.find((other) => other.folderPath === file.folderPath && other.fileName === name);
    if (found) return found;
  }
  return null;
}

/** The keys the loader reads from the lines, each once, in the order they first occur. */
export function keysInOrder(lines: readonly string[], loader: LoaderId): string[] {
  return keyEntries(readLines(lines, loader)).map((entry) => entry.key);
}

export interface KeyComparison {
  /** Keys of the example that the file lacks, in the example's order. */
  missing: string[];
  /** Keys of the file that the example lacks, in the file's order. */
  extra: string[];
}

export function compareWithExample(
  lines: readonly string[],
  exampleLines: readonly string[],
  loader: LoaderId,
): KeyComparison {
  const own = keysInOrder(lines, loader);
  const expected = keysInOrder(exampleLines, loader);
  const ownSet = new Set(own);
  const expectedSet = new Set(expected);
  return {
    missing: expected.filter((key) => !ownSet.has(key)),
    extra: own.filter((key) => !expectedSet.has(key)),
  };
}

/**
 * `lines` with one new assignment per key of the example that they lack
 * (or per key of `keys`, those judged missing), after their last variable,
 * in the example's order. Each carries the value the example's last
 * assignment of the key gives, written as the table writes values, and its
 * `export`; `lines` is not changed.
 */
export function addMissingKeys(
  lines: readonly string[],
  exampleLines: readonly string[],
  loader: LoaderId,
  keys: readonly string[] = compareWithExample(lines, exampleLines, loader).missing,
): string[] {
  const example = readLines(exampleLines, loader);
  const source = new Map(example.variables.map((variable) => [variable.key, variable]));
  let next: string[] = [...lines];
  for (const key of keys) {
    if (!source.has(key)) continue;
    const from = source.get(key)!;
    next = addVariable(next, key, from.value, loader, from.hasExport)?.lines ?? next;
  }
  return next;
}
