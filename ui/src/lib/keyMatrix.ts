// Which keys each env file of a project sets: one row per key found in any
// of the files, one cell per file. Values never leave this module, only
// whether each is there and empty.

import { compareKeys, kvMap } from "@/lib/lineModel";
import type { EnvLine } from "@/lib/types";

/** "set": a non-empty value; "empty": the key with an empty value; "missing": no such key. */
export type CellState = "set" | "empty" | "missing";

export interface MatrixRow {
  key: string;
  /** One per column, in column order; null where the column's lines are not known. */
  cells: (CellState | null)[];
}

/**
 * Rows for `columns`, each the lines of one file (null while unread or
 * unreadable). Keys are exact; a duplicated key counts by its last value,
 * as the change list does. Rows are sorted by the page's key order.
 */
export function keyMatrix(columns: readonly (readonly EnvLine[] | null)[]): MatrixRow[] {
  const maps = columns.map((lines) => (lines ? kvMap(lines) : null));
  const keys = new Set<string>();
  for (const map of maps) map?.forEach((_value, key) => keys.add(key));
  return [...keys].sort(compareKeys).map((key) => ({
    key,
    cells: maps.map((map) => {
      if (!map) return null;
      const value = map.get(key);
      if (value === undefined) return "missing";
      return value === "" ? "empty" : "set";
    }),
  }));
}
