import { lazy } from "react";
import { MountOnceShown } from "@/components/ui/mount-once-shown";
import { useSearchOpen } from "@/state/AppStateProvider";

const SearchDialog = lazy(() =>
  import("@/features/search/SearchDialog").then((module) => ({ default: module.SearchDialog })),
);

/** "Search all files", fetched the first time it opens: a start that never searches does not load it. */
export function LazySearchDialog() {
  const [open] = useSearchOpen();
  return (
    <MountOnceShown shown={open}>
      <SearchDialog />
    </MountOnceShown>
  );
}
