// Which keys each env file of a project sets: one row per key found in any
// of the files, one cell per file. Values never leave this module, only
// whether each is there and empty.

import { compareKeys } from "@/lib/lineModel";

/** "set": a non-empty value; "empty": the key with an empty value; "missing": no such key. */
export type CellState = "set" | "empty" | "missing";

export interface MatrixRow {
  key: string;
  /** One per column, in column order; null where the column's values are not known. */
  cells: (CellState | null)[];
}

/**
 * Rows for `columns`, each the values programs load from one file (key to
 * value; null while unread or unreadable). An empty value is empty however
 * it is written (`A=`, `A=""`, `A=  # note`). Rows are sorted by the page's
 * key order.
 */
export function keyMatrix(columns: readonly (ReadonlyMap<string, string> | null)[]): MatrixRow[] {
  const keys = new Set<string>();
  for (const map of columns) map?.forEach((_value, key) => keys.add(key));
  return [...keys].sort(compareKeys).map((key) => ({
    key,
    cells: columns.map((map) => {
      if (!map) return null;
      const value = map.get(key);
      if (value === undefined) return "missing";
      return value === "" ? "empty" : "set";
    }),
  }));
}
