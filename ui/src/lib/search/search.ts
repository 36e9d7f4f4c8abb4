// Queries on the index of every env file: the assignments whose key or value
// holds a text, grouped by project and file; the files that set one key; the
// files that could not be read.

import type { LoaderId } from "@/lib/reading/reading";
import { EXPANDS, OVERRIDDEN, type IndexedFile, type SearchIndex } from "@/lib/search/searchIndex";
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
  /** Every matching assignment, also those past the limit. */
  total: number;
  /** The hits in `projects`: the first `limit` of `total` in the index's order. */
  shown: number;
}

/** Hits built per query at most: a one-letter query may match every assignment of every file. */
export const DEFAULT_LIMIT = 500;

const NO_MATCHES = new Uint8Array(0);

/**
 * The assignments whose key or value (as each project's loader reads it)
 * holds `text`, ignoring case; grouped by project and file in the scan's
 * order, hits in file order. An empty text matches nothing.
 */
export function search(index: SearchIndex, text: string, limit = DEFAULT_LIMIT): SearchResults {
  const results: SearchResults = { text, projects: [], total: 0, shown: 0 };
  if (text === "") return results;
  const query = text.toLowerCase();
  const keyMatches = matchingKeys(index, query);
  const anyKey = keyMatches !== NO_MATCHES;
  for (const project of index.projects) {
    let projectResult: ProjectResult | null = null;
    for (const path of project.paths) {
      const file = index.files.get(path);
      if (!file || file.status !== "read" || file.count === 0) continue;
      const inValues = valueMatches(file, query);
      if (!anyKey && inValues.length === 0) continue;
      let fileResult: FileResult | null = null;
      const take = (i: number, byKey: boolean, byValue: boolean) => {
        results.total++;
        if (results.shown >= limit) return;
        results.shown++;
        if (!fileResult) {
          fileResult = { file: file.ref, loader: file.loader, refused: file.refused, hits: [] };
          projectResult ??= { id: project.id, name: project.name, rootPath: project.rootPath, files: [] };
          projectResult.files.push(fileResult);
        }
        fileResult.hits.push(hit(index, file, i, byKey, byValue));
      };
      if (anyKey) {
        let next = 0;
        for (let i = 0; i < file.count; i++) {
          const byValue = inValues[next] === i;
          if (byValue) next++;
          const byKey = keyMatches[file.keyIds[i]!] === 1;
          if (byKey || byValue) take(i, byKey, byValue);
        }
      } else {
        for (const i of inValues) take(i, false, true);
      }
    }
    if (projectResult) results.projects.push(projectResult);
  }
  return results;
}

/** One flag per key id, 1 where the lower-cased key holds `query`; NO_MATCHES when none does. */
function matchingKeys(index: SearchIndex, query: string): Uint8Array {
  const keys = index.loweredKeys;
  let matches: Uint8Array | null = null;
  for (let id = 0; id < keys.length; id++) {
    if (keys[id]!.includes(query)) (matches ??= new Uint8Array(keys.length))[id] = 1;
  }
  return matches ?? NO_MATCHES;
}

/** The assignments of `file` whose lower-cased value holds `query`, in order. */
function valueMatches(file: IndexedFile, query: string): number[] {
  const found: number[] = [];
  const text = file.lowered;
  const ends = file.loweredEnds ?? file.valueEnds;
  for (let at = text.indexOf(query); at !== -1; ) {
    // The value the match starts in: the first whose end lies past it.
    let low = 0;
    let high = file.count - 1;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (ends[mid]! > at) high = mid;
      else low = mid + 1;
    }
    const end = ends[low]!;
    // A match that runs on into the next value is no match: any later
    // start in this value would run on too.
    if (at + query.length <= end) found.push(low);
    at = text.indexOf(query, end);
  }
  return found;
}

function hit(index: SearchIndex, file: IndexedFile, i: number, keyMatches: boolean, valueMatches: boolean): SearchHit {
  const flags = file.flags[i]!;
  const keyId = file.keyIds[i]!;
  return {
    key: index.keys[keyId]!,
    line: file.lines[i]!,
    value: file.values.slice(i === 0 ? 0 : file.valueEnds[i - 1], file.valueEnds[i]),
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
        if (file.keyIds[i] !== id) continue;
        const value = file.values.slice(i === 0 ? 0 : file.valueEnds[i - 1], file.valueEnds[i]);
        if (occurrence) {
          occurrence.lines.push(file.lines[i]!);
          occurrence.value = value;
        } else {
          occurrence = { file: file.ref, projectId: project.id, loader: file.loader, lines: [file.lines[i]!], value };
        }
      }
      if (occurrence) found.push(occurrence);
    }
  }
  return found;
}

/** The files the host refused or could not read, with why, in the scan's order. */
export function failedFiles(index: SearchIndex): { file: EnvFileRef; error: AppError }[] {
  const failed: { file: EnvFileRef; error: AppError }[] = [];
  for (const project of index.projects) {
    for (const path of project.paths) {
      const file = index.files.get(path);
      if (file?.status === "failed" && file.error) failed.push({ file: file.ref, error: file.error });
    }
  }
  return failed;
}
