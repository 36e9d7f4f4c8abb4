import { useMemo } from "react";
import { expandReading, type ExpandedValue } from "@/lib/reading/expand/expand";
import type { FileReading } from "@/lib/reading/reading";
import { usePageSelector } from "@/state/AppStateProvider";
import { expansionOfProject } from "@/state/environment";
import { openLoader } from "@/state/selectors";

const NONE: ReadonlyMap<string, ExpandedValue> = new Map();

/**
 * What the open file's loader makes of each key's value that holds a
 * reference (its last assignment), for "Reads as"; empty under a loader that
 * expands nothing (Node without dotenv-expand).
 */
export function useOpenExpansions(reading: FileReading | null): ReadonlyMap<string, ExpandedValue> {
  const loader = usePageSelector(openLoader);
  const folder = usePageSelector((state) => state.selectedFile?.folderPath ?? null);
  const expansion = usePageSelector((state) => (folder === null ? "none" : expansionOfProject(state.environment, folder, loader)));
  return useMemo(() => {
    if (!reading || expansion === "none") return NONE;
    const byKey = new Map<string, ExpandedValue>();
    const expanded = expandReading(reading, expansion);
    reading.variables.forEach((variable, index) => {
      const value = expanded[index];
      if (value) byKey.set(variable.key, value);
      else byKey.delete(variable.key);
    });
    return byKey;
  }, [reading, expansion]);
}
