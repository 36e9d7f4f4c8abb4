// Which files the host watches for the page: the open file and the files its
// views show beside it (the example the comparison is made against, the
// project's other files once the Compare tab has read them). The host tells
// of an outside change only to a file named here; reading a file watches
// nothing by itself.

import type { CommandClient } from "@/lib/client";
import type { PageState } from "@/state/reducer";
import type { PageStore } from "@/state/store";

/** The paths to watch for `state`, sorted (one order for one set). */
export function shownFiles(state: PageState): string[] {
  const open = state.document ? state.selectedFile?.absolutePath : undefined;
  const paths = new Set<string>();
  if (open) paths.add(open);
  if (open && state.example?.forPath === open) paths.add(state.example.file.absolutePath);
  for (const path of Object.keys(state.compareFiles)) paths.add(path);
  return [...paths].sort();
}

/**
 * Names the shown files to the host whenever they change, for as long as the
 * store lives; returns the function that stops it. A host that refuses a
 * path or has no watch leaves the page as it was: it just hears of nothing.
 */
export function followShownFiles(store: PageStore, client: Pick<CommandClient, "watchFiles">): () => void {
  let named = "[]";
  return store.subscribe(() => {
    const paths = shownFiles(store.current());
    const key = JSON.stringify(paths);
    if (key === named || !client.watchFiles) return;
    named = key;
    client.watchFiles(paths).catch(() => undefined);
  });
}
