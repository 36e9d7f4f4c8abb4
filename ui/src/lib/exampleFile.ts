// The example file of an env file (the committed template beside it that
// lists the keys a project expects) and how the open file's keys compare
// with it. Keys are exact texts, as everywhere in the line model.

import { kvLines, upsertVariable } from "@/lib/lineModel";
import type { EnvFileRef, EnvLine, KvLine } from "@/lib/types";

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

/** The keys of the "kv" lines, each once, in the order they first occur. */
export function keysInOrder(lines: readonly EnvLine[]): string[] {
  return [...new Set(kvLines(lines).map((line) => line.key))];
}

export interface KeyComparison {
  /** Keys of the example that the file lacks, in the example's order. */
  missing: string[];
  /** Keys of the file that the example lacks, in the file's order. */
  extra: string[];
}

export function compareWithExample(lines: readonly EnvLine[], exampleLines: readonly EnvLine[]): KeyComparison {
  const own = keysInOrder(lines);
  const expected = keysInOrder(exampleLines);
  const ownSet = new Set(own);
  const expectedSet = new Set(expected);
  return {
    missing: expected.filter((key) => !ownSet.has(key)),
    extra: own.filter((key) => !expectedSet.has(key)),
  };
}

/**
 * `lines` with one new "kv" line per key of the example that they lack,
 * after their last variable, in the example's order. Each carries the
 * example's value and `export` (of the example line whose value counts: the
 * last one of a duplicated key). Built with upsertVariable, so the new lines
 * are ordinary edits without raw text; `lines` is not changed.
 */
export function addMissingKeys(lines: readonly EnvLine[], exampleLines: readonly EnvLine[]): EnvLine[] {
  const source = new Map<string, KvLine>();
  for (const line of kvLines(exampleLines)) source.set(line.key, line);
  let next: EnvLine[] = [...lines];
  for (const key of compareWithExample(lines, exampleLines).missing) {
    const from = source.get(key)!;
    next = upsertVariable(next, key, from.value);
    // The key was absent, so the one line with it is the one just inserted.
    if (from.hasExport) {
      next = next.map((line) => (line.kind === "kv" && line.key === key ? { ...line, hasExport: true } : line));
    }
  }
  return next;
}
