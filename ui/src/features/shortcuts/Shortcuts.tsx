import { lazy } from "react";
import { MountOnceShown } from "@/components/ui/mount-once-shown";
import { useHelpKey } from "@/features/shortcuts/useHelpKey";
import { useShortcutsOpen } from "@/state/AppStateProvider";

const ShortcutsDialog = lazy(() =>
  import("@/features/shortcuts/ShortcutsDialog").then((module) => ({ default: module.ShortcutsDialog })),
);

/** F1 and the list of shortcuts it opens, fetched the first time it is asked for. */
export function Shortcuts() {
  useHelpKey();
  const [open] = useShortcutsOpen();
  return (
    <MountOnceShown shown={open}>
      <ShortcutsDialog />
    </MountOnceShown>
  );
}
