// Values derived from PageState, recomputed on demand and never stored.
// `selectedGroup` picks a record held in the state, so it serves as a
// selector as it is. The others build new lists: they take exactly the
// fields they read, so a view memoises each on those fields and no others.

import { diffLines, duplicateKeys, kvLines, type LineChange } from "@/lib/lineModel";
import type { EnvDocument, EnvLine, GitFileStatus, KvLine, ProjectGroup } from "@/lib/types";
import type { ExampleRead, PageState } from "@/state/reducer";

/** The group whose id is `selectedGroupId`, or null. */
export function selectedGroup(state: PageState): ProjectGroup | null {
  return state.groups.find((group) => group.id === state.selectedGroupId) ?? null;
}

/** The table's rows: "kv" lines whose key contains the filter, both lower-cased. */
export function visibleRows(document: EnvDocument | null, searchKey: string): KvLine[] {
  if (!document) return [];
  const filter = searchKey.toLowerCase();
  const rows = kvLines(document.lines);
  return filter === "" ? rows : rows.filter((line) => line.key.toLowerCase().includes(filter));
}

/** Changes from the lines on disk to the edited lines. */
export function changeList(originalLines: readonly EnvLine[], document: EnvDocument | null): LineChange[] {
  return document ? diffLines(originalLines, document.lines) : [];
}

/** Keys on more than one line of the open document. */
export function duplicateList(document: EnvDocument | null): string[] {
  return document ? duplicateKeys(document.lines) : [];
}

/** The example file read for the open file, once its lines are known; null otherwise. */
export function openExample(state: PageState): (ExampleRead & { lines: EnvLine[] }) | null {
  const { example, selectedFile } = state;
  if (!example || example.lines === null || example.forPath !== selectedFile?.absolutePath) return null;
  return example as ExampleRead & { lines: EnvLine[] };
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
