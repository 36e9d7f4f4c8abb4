// Values derived from PageState, recomputed on demand and never stored.

import { diffLines, duplicateKeys, kvLines, type LineChange } from "@/lib/lineModel";
import type { KvLine, ProjectGroup } from "@/lib/types";
import type { PageState } from "@/state/reducer";

/** The group whose id is `selectedGroupId`, or null. */
export function selectedGroup(state: PageState): ProjectGroup | null {
  return state.groups.find((group) => group.id === state.selectedGroupId) ?? null;
}

/** The table's rows: "kv" lines whose key contains the filter, both lower-cased. */
export function visibleRows(state: PageState): KvLine[] {
  if (!state.document) return [];
  const filter = state.searchKey.toLowerCase();
  const rows = kvLines(state.document.lines);
  return filter === "" ? rows : rows.filter((line) => line.key.toLowerCase().includes(filter));
}

/** Changes from the lines on disk to the edited lines. */
export function changeList(state: PageState): LineChange[] {
  return state.document ? diffLines(state.originalLines, state.document.lines) : [];
}

/** Keys on more than one line of the open document. */
export function duplicateList(state: PageState): string[] {
  return state.document ? duplicateKeys(state.document.lines) : [];
}
