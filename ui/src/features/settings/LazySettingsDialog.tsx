import { lazy } from "react";
import { MountOnceShown } from "@/components/ui/mount-once-shown";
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
  return (
    <MountOnceShown shown={open}>
      <SettingsDialog />
    </MountOnceShown>
  );
}
