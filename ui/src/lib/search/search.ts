// Queries on the index of every env file: the assignments whose key or value
// holds a text, grouped by project and file; the files that set one key; the
// files that could not be read.

import type { LoaderId } from "@/lib/reading/reading";
import {
  EXPANDS,
  flagsAt,
  keyIdAt,
  keyLineAt,
  OVERRIDDEN,
  valueAt,
  type IndexedFile,
  type SearchIndex,
} from "@/lib/search/searchIndex";
import type { AppError, EnvFileRef } from "@/lib/types";

export interface SearchHit {
  key: string;
  /** The line (index into the file's lines) that holds the key. */
  line: number;
  /** The value as the project's loader reads it. */
  value: string;
  keyMatches: boolean;
  /** The text is in the value: what the page says ("value matches") while values are masked. */
  valueMatches: boolean;
  /** A later line of the file sets the key again, and loaders use that one. */
  overridden: boolean;
  /** The loader replaces part of the value when it loads it. */
  expands: boolean;
  /** In an example file: the files of its folder that lack the key ("missing in {{file}}"). */
  missingIn: EnvFileRef[];
}

export interface FileResult {
  file: EnvFileRef;
  loader: LoaderId;
  /** The loader refuses the whole file, so none of its values is loaded. */
  refused: boolean;
  hits: SearchHit[];
}

export interface ProjectResult {
  id: string;
  name: string;
  rootPath: string;
  files: FileResult[];
}

export interface SearchResults {
  text: string;
  projects: ProjectResult[];
  /** The hits in `projects`: the first matches in the index's order, at most the limit. */
  shown: number;
  /** More assignments match than are shown: the search stopped at the limit. */
  more: boolean;
}

/**
 * Hits per query at most: a one-letter query may match every assignment of
 * every file, and the search stops there rather than go through them all.
 */
export const DEFAULT_LIMIT = 500;

const NO_MATCHES = new Uint8Array(0);

/**
 * The assignments whose key or value (as each project's loader reads it)
 * holds `text`, ignoring case; grouped by project and file in the scan's
 * order, hits in file order; the first `limit` of them. An empty text
 * matches nothing.
 */
export function search(index: SearchIndex, text: string, limit = DEFAULT_LIMIT): SearchResults {
  const results: SearchResults = { text, projects: [], shown: 0, more: false };
  if (text === "") return results;
  const query = text.toLowerCase();
  const keyMatches = matchingKeys(index, query);
  const anyKey = keyMatches !== NO_MATCHES;
  for (const project of index.projects) {
    let projectResult: ProjectResult | null = null;
    for (const path of project.paths) {
      const file = index.files.get(path);
      if (!file || file.status !== "read" || file.count === 0) continue;
      const nextInValues = valueMatches(file, query);
      let inValue = nextInValues();
      if (!anyKey && inValue === -1) continue;
      let fileResult: FileResult | null = null;
      // Every assignment when a key may match; else only those whose value does.
      for (let i = anyKey ? 0 : inValue; i !== -1 && i < file.count; ) {
        const byValue = i === inValue;
        if (byValue) inValue = nextInValues();
        const byKey = anyKey && keyMatches[keyIdAt(file, i)] === 1;
        if (byKey || byValue) {
          if (results.shown === limit) {
            results.more = true;
            if (projectResult) results.projects.push(projectResult);
            return results;
          }
          if (!fileResult) {
            fileResult = { file: file.ref, loader: file.loader, refused: file.refused, hits: [] };
            projectResult ??= { id: project.id, name: project.name, rootPath: project.rootPath, files: [] };
            projectResult.files.push(fileResult);
          }
          fileResult.hits.push(hit(index, file, i, byKey, byValue));
          results.shown++;
        }
        i = anyKey ? i + 1 : inValue;
      }
    }
    if (projectResult) results.projects.push(projectResult);
  }
  return results;
}

/** One flag per key id, 1 where the lower-cased key holds `query`; NO_MATCHES when none does. */
function matchingKeys(index: SearchIndex, query: string): Uint8Array {
  const text = index.loweredKeyText();
  const starts = index.loweredKeyStarts;
  let matches: Uint8Array | null = null;
  let id = 0;
  for (let at = text.indexOf(query); at !== -1; ) {
    // The key the match starts in (or the line feed before key `id`).
    while (id + 1 < starts.length && starts[id + 1]! <= at) id++;
    const end = id + 1 < starts.length ? starts[id + 1]! - 1 : text.length;
    if (at >= starts[id]! && at + query.length <= end) (matches ??= new Uint8Array(starts.length))[id] = 1;
    at = text.indexOf(query, Math.max(end, at + 1));
  }
  return matches ?? NO_MATCHES;
}

/**
 * The assignments of `file` whose lower-cased value holds `query`, one per
 * call in order, then -1: found as they are asked for, so a search that
 * stops at its limit does not look through the rest.
 */
function valueMatches(file: IndexedFile, query: string): () => number {
  const text = file.lowered;
  const count = file.count;
  const ends = file.loweredEnds;
  const endAt = ends ? (i: number) => ends[i]! : (i: number) => file.data[2 * count + i]!;
  let i = 0;
  let at = text.indexOf(query);
  return () => {
    while (at !== -1) {
      // Matches come in order, so the value holding each is found by
      // walking on from the last one.
      while (endAt(i) <= at) i++;
      const end = endAt(i);
      // A match that runs on into the next value is no match: any later
      // start in this value would run on too.
      const inside = at + query.length <= end;
      at = text.indexOf(query, end);
      if (inside) return i;
    }
    return -1;
  };
}

function hit(index: SearchIndex, file: IndexedFile, i: number, keyMatches: boolean, valueMatches: boolean): SearchHit {
  const flags = flagsAt(file, i);
  const keyId = keyIdAt(file, i);
  return {
    key: index.keys[keyId]!,
    line: keyLineAt(file, i),
    value: valueAt(file, i),
    keyMatches,
    valueMatches,
    overridden: (flags & OVERRIDDEN) !== 0,
    expands: (flags & EXPANDS) !== 0,
    missingIn: missingIn(index, file, keyId),
  };
}

/** The files whose example is `example` and that lack the key `keyId`. */
function missingIn(index: SearchIndex, example: IndexedFile, keyId: number): EnvFileRef[] {
  const lacking: EnvFileRef[] = [];
  const project = index.projects.find((candidate) => candidate.id === example.projectId);
  if (!project) return lacking;
  for (const path of project.paths) {
    const file = index.files.get(path);
    if (file?.example !== example.ref.absolutePath) continue;
    if (index.missingIds(path)?.includes(keyId)) lacking.push(file.ref);
  }
  return lacking;
}

export interface KeyOccurrence {
  file: EnvFileRef;
  projectId: string;
  loader: LoaderId;
  /** Every line that sets the key, in file order. */
  lines: number[];
  /** The value loaders use: the last assignment's. */
  value: string;
}

/** Every read file that sets `key` (case as written), in the index's order: the list a change everywhere starts from. */
export function occurrences(index: SearchIndex, key: string): KeyOccurrence[] {
  const id = index.keyId(key);
  const found: KeyOccurrence[] = [];
  if (id < 0) return found;
  for (const project of index.projects) {
    for (const path of project.paths) {
      const file = index.files.get(path);
      if (!file || file.status !== "read") continue;
      let occurrence: KeyOccurrence | null = null;
      for (let i = 0; i < file.count; i++) {
        if (keyIdAt(file, i) !== id) continue;
        const value = valueAt(file, i);
        if (occurrence) {
          occurrence.lines.push(keyLineAt(file, i));
          occurrence.value = value;
        } else {
          occurrence = { file: file.ref, projectId: project.id, loader: file.loader, lines: [keyLineAt(file, i)], value };
        }
      }
      if (occurrence) found.push(occurrence);
    }
  }
  return found;
}

/** A file the index holds no reading of, and why. */
export interface FailedFile {
  file: EnvFileRef;
  error: AppError;
  /** Too large to be read with the others: the host reads it only on its own. */
  notReadWithOthers: boolean;
}

/** The files the host refused or could not read, with why, in the scan's order. */
export function failedFiles(index: SearchIndex): FailedFile[] {
  const failed: FailedFile[] = [];
  for (const project of index.projects) {
    for (const path of project.paths) {
      const file = index.files.get(path);
      if (file?.status === "failed" && file.error) {
        failed.push({ file: file.ref, error: file.error, notReadWithOthers: file.notReadWithOthers });
      }
    }
  }
  return failed;
}
