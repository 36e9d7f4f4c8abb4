// Choices the user makes once and the page remembers for the next start.

import { storeLoaderChoices } from "@/lib/projectLoader";
import type { LoaderId } from "@/lib/reading/reading";
import { KEEP_HISTORY_KEY, VERSIONS_KEPT_KEY } from "@/lib/storage";
import type { HandlerContext } from "@/state/handlers/context";

/** Whether saves keep the old content in the history; remembered for the next start. */
export function chooseKeepHistory({ dispatch, storage }: HandlerContext, on: boolean): void {
  dispatch({ type: "keepHistoryChosen", on });
  storage.setItem(KEEP_HISTORY_KEY, String(on));
}

/** The fewest and most versions a file's history may keep (as the core takes them). */
export const VERSIONS_KEPT_RANGE = { min: 1, max: 1000 } as const;

/** A count of versions as typed or stored, or null when it is not a whole number in range. */
export function versionsKeptOf(text: string | null): number | null {
  if (text === null || !/^\d+$/.test(text.trim())) return null;
  const count = Number(text.trim());
  return count >= VERSIONS_KEPT_RANGE.min && count <= VERSIONS_KEPT_RANGE.max ? count : null;
}

/** How many versions the history keeps per file; remembered for the next start. */
export function chooseVersionsKept({ dispatch, storage }: HandlerContext, count: number): void {
  dispatch({ type: "versionsKeptChosen", count });
  storage.setItem(VERSIONS_KEPT_KEY, String(count));
}

/** Reads a project folder's files as `loader` does from now on, and remembers the choice. */
export function chooseLoader({ dispatch, getState, storage }: HandlerContext, folder: string, loader: LoaderId): void {
  dispatch({ type: "loaderChosen", folder, loader });
  storeLoaderChoices(storage, getState().readAs);
}
