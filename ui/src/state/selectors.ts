// Values derived from PageState, recomputed on demand and never stored.
// `selectedGroup` picks a record held in the state, so it serves as a
// selector as it is. The others build new lists: they take exactly the
// fields they read, so a view memoises each on those fields and no others.

import { checkFile, type CheckContext, type FileProblem } from "@/lib/checks/checks";
import { isExampleFile } from "@/lib/exampleFile";
import { compareKeys } from "@/lib/lineModel";
import { DEFAULT_LOADER, detectLoader, detectLoaderInFolders } from "@/lib/projectLoader";
import { keyEntries, readLines, valueMap, type FileReading, type KeyEntry, type LoaderId } from "@/lib/reading/reading";
import type { EnvDocument, GitFileStatus, ProjectGroup } from "@/lib/types";
import type { ExampleRead, PageState } from "@/state/reducer";

/** The group whose id is `selectedGroupId`, or null. */
export function selectedGroup(state: PageState): ProjectGroup | null {
  return state.groups.find((group) => group.id === state.selectedGroupId) ?? null;
}

/** The loader a project folder's files are read with: the user's choice, else the one its project files point to. */
export function loaderOfFolder(state: Pick<PageState, "readAs" | "groups"> & { environment?: PageState["environment"] }, folder: string): LoaderId {
  const chosen = state.readAs[folder];
  if (chosen) return chosen;
  const group = state.groups.find((candidate) => candidate.rootPath === folder);
  const manifests = state.environment?.manifests[folder];
  return (manifests && detectLoaderInFolders(manifests, folder)?.loader) || (detectLoader(group?.projectFiles)?.loader ?? DEFAULT_LOADER);
}

/** The loader the open file is read with (the selected group's when no file is open). */
export function openLoader(state: PageState): LoaderId {
  const folder = state.selectedFile?.folderPath ?? selectedGroup(state)?.rootPath;
  return folder === undefined ? DEFAULT_LOADER : loaderOfFolder(state, folder);
}

/** The table's rows: one per key, whose key contains the filter, both lower-cased. */
export function visibleRows(document: EnvDocument | null, searchKey: string, loader: LoaderId): KeyEntry[] {
  if (!document) return [];
  const filter = searchKey.toLowerCase();
  const rows = keyEntries(readLines(document.lines, loader));
  return filter === "" ? rows : rows.filter((row) => row.key.toLowerCase().includes(filter));
}

export type LineChange =
  | { key: string; change: "added"; after: string }
  | { key: string; change: "updated"; before: string; after: string }
  | { key: string; change: "removed"; before: string };

/** Variable changes from `before` to `after` (key to value), sorted by key (stable). */
export function diffValues(before: ReadonlyMap<string, string>, after: ReadonlyMap<string, string>): LineChange[] {
  const changes: LineChange[] = [];
  for (const [key, oldValue] of before) {
    const newValue = after.get(key);
    if (newValue === undefined) changes.push({ key, change: "removed", before: oldValue });
    else if (newValue !== oldValue) changes.push({ key, change: "updated", before: oldValue, after: newValue });
  }
  for (const [key, newValue] of after) {
    if (!before.has(key)) changes.push({ key, change: "added", after: newValue });
  }
  return changes.sort((a, b) => compareKeys(a.key, b.key));
}

/**
 * Changes of the values a loader reads, from one reading of a file to
 * another. An edit mostly leaves the order of the assignments alone; then
 * only the assignments whose values differ are looked at, instead of every
 * key of the file.
 */
export function diffReadings(before: FileReading, after: FileReading): LineChange[] {
  if (before === after || before.text === after.text) return [];
  const a = before.variables;
  const b = after.variables;
  if (a.length !== b.length || a.some((variable, index) => variable.key !== b[index]!.key)) {
    return diffValues(valueMap(before), valueMap(after));
  }
  const was = valueMap(before);
  const now = valueMap(after);
  const changes: LineChange[] = [];
  const seen = new Set<string>();
  for (let index = 0; index < a.length; index++) {
    if (a[index] === b[index] || a[index]!.value === b[index]!.value) continue;
    const key = a[index]!.key;
    if (seen.has(key)) continue;
    seen.add(key);
    const oldValue = was.get(key)!;
    const newValue = now.get(key)!;
    if (oldValue !== newValue) changes.push({ key, change: "updated", before: oldValue, after: newValue });
  }
  return changes.sort((x, y) => compareKeys(x.key, y.key));
}

/** Changes of the values programs load, from the lines on disk to the edited lines. */
export function changeList(originalLines: readonly string[], document: EnvDocument | null, loader: LoaderId): LineChange[] {
  if (!document) return [];
  return diffReadings(readLines(originalLines, loader), readLines(document.lines, loader));
}

/** Keys assigned more than once in the open document, in the order of their second assignment. */
export function duplicateList(document: EnvDocument | null, loader: LoaderId): string[] {
  if (!document) return [];
  const seen = new Set<string>();
  const duplicates = new Set<string>();
  for (const variable of readLines(document.lines, loader).variables) {
    if (seen.has(variable.key)) duplicates.add(variable.key);
    seen.add(variable.key);
  }
  return [...duplicates];
}

/** The example file read for the open file, once its lines are known; null otherwise. */
export function openExample(state: PageState): (ExampleRead & { lines: string[] }) | null {
  const { example, selectedFile } = state;
  if (!example || example.lines === null || example.forPath !== selectedFile?.absolutePath) return null;
  return example as ExampleRead & { lines: string[] };
}

/** Git's view of the open file, or null while unknown. */
export function openFileGitStatus(state: PageState): GitFileStatus | null {
  const path = state.selectedFile?.absolutePath;
  return (path !== undefined && state.gitStatus[path]) || null;
}

/** The open document differs from the text loaded or last saved. */
export function isDirty(state: PageState): boolean {
  return state.document !== null && state.rawText !== state.savedText;
}

/** What the checks need to know of the open file beyond its lines. */
export function openCheckContext(state: PageState): CheckContext {
  const file = state.selectedFile;
  return {
    example: file !== null && isExampleFile(file.fileName),
    tracked: openFileGitStatus(state)?.state === "tracked",
  };
}

// Several views show the problems of the same lines: they are found once.
const found = new WeakMap<readonly string[], { loader: LoaderId; example: boolean; tracked: boolean; nodeExpands?: boolean; problems: FileProblem[] }>();

/** The open document's problems under `loader`, remembered for the same lines and context. */
export function documentProblems(document: EnvDocument | null, loader: LoaderId, context: CheckContext): FileProblem[] {
  if (!document) return [];
  const known = found.get(document.lines);
  if (known && known.loader === loader && known.example === context.example && known.tracked === context.tracked && known.nodeExpands === context.nodeExpands) {
    return known.problems;
  }
  const problems = checkFile(document.lines, loader, context);
  found.set(document.lines, { loader, ...context, problems });
  return problems;
}
