import { lazy, Suspense, useState } from "react";
import { useSettingsOpen } from "@/state/AppStateProvider";

const SettingsDialog = lazy(() =>
  import("@/features/settings/SettingsDialog").then((module) => ({ default: module.SettingsDialog })),
);

/**
 * The settings dialog, fetched the first time it opens: most starts never
 * open it, and its language list (a select with its positioning code) is a
 * good part of the page's script.
 */
export function LazySettingsDialog() {
  const [open] = useSettingsOpen();
  const [wanted, setWanted] = useState(open);
  if (open && !wanted) setWanted(true);
  return wanted ? (
    <Suspense fallback={null}>
      <SettingsDialog />
    </Suspense>
  ) : null;
}
