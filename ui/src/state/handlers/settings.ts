// Choices the user makes once and the page remembers for the next start.

import { storeLoaderChoices } from "@/lib/projectLoader";
import type { LoaderId } from "@/lib/reading/reading";
import { BACKUP_KEY } from "@/lib/storage";
import type { HandlerContext } from "@/state/handlers/context";

/** Whether saves keep a backup; remembered for the next start. */
export function chooseBackup({ dispatch, storage }: HandlerContext, on: boolean): void {
  dispatch({ type: "backupChosen", on });
  storage.setItem(BACKUP_KEY, String(on));
}

/** Reads a project folder's files as `loader` does from now on, and remembers the choice. */
export function chooseLoader({ dispatch, getState, storage }: HandlerContext, folder: string, loader: LoaderId): void {
  dispatch({ type: "loaderChosen", folder, loader });
  storeLoaderChoices(storage, getState().readAs);
}
