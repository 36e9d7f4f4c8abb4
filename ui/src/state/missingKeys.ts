// The keys of its example a file lacks, judged on its project's environment:
// a key a file loaded before it sets (see lib/environments/missing.ts) is
// not missing. Shared by the example comparison, the file list's markers and
// "Add missing keys"; the other files' keys come from the search index.

import { compareWithExample, type KeyComparison } from "@/lib/exampleFile";
import type { LoaderId } from "@/lib/reading/reading";
import type { SearchIndex } from "@/lib/search/searchIndex";
import type { EnvFileRef, ProjectGroup } from "@/lib/types";
import { missingInProject, type EnvironmentSlice } from "@/state/environment";
import type { PageState } from "@/state/reducer";
import { openExample, openLoader } from "@/state/selectors";

export interface EnvironmentComparison extends KeyComparison {
  /** The files loaded before this one whose keys count as its own; empty when it is judged alone. */
  environment: string[];
}

// Each file's keys, made once per version of the index: every marker of the
// file list asks for those of the files loaded before its file.
const keysCache = new WeakMap<SearchIndex, { version: number; keys: Map<string, ReadonlySet<string>> }>();

/** The keys each indexed file sets, by absolute path (none while it is unread). */
export function indexedKeys(index: SearchIndex): (path: string) => ReadonlySet<string> {
  let cache = keysCache.get(index);
  if (!cache || cache.version !== index.version) keysCache.set(index, (cache = { version: index.version, keys: new Map() }));
  const { keys } = cache;
  return (path) => {
    let found = keys.get(path);
    if (!found) keys.set(path, (found = new Set(index.assignments(path).map((assignment) => assignment.key))));
    return found;
  };
}

/** The group holding the env file at `path`, or null. */
export function groupOfFile(groups: readonly ProjectGroup[], path: string): ProjectGroup | null {
  return groups.find((group) => group.envFiles.some((file) => file.absolutePath === path)) ?? null;
}

/**
 * How `lines` (the file `file`'s) compare with its example's lines; the
 * missing keys judged on the environment of `group`, or on the file alone
 * when there is no group.
 */
export function compareInEnvironment(
  slice: EnvironmentSlice,
  group: ProjectGroup | null,
  file: EnvFileRef,
  lines: readonly string[],
  exampleLines: readonly string[],
  loader: LoaderId,
  keysOf: (path: string) => ReadonlySet<string>,
): EnvironmentComparison {
  const alone = compareWithExample(lines, exampleLines, loader);
  if (!group) return { ...alone, environment: [] };
  const judged = missingInProject(slice, group, file, alone.missing, keysOf);
  return { ...alone, missing: judged.missing, environment: judged.environment };
}

/** The open file compared with its example, judged on its environment; null without both. */
export function openComparison(state: PageState, index: SearchIndex): EnvironmentComparison | null {
  const example = openExample(state);
  const file = state.selectedFile;
  if (!example || !file || !state.document) return null;
  const group = groupOfFile(state.groups, file.absolutePath);
  return compareInEnvironment(state.environment, group, file, state.document.lines, example.lines, openLoader(state), indexedKeys(index));
}
