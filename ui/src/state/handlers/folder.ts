// The folder the page shows: picked by the user, or forgotten.

import { LAST_ROOT_KEY } from "@/lib/storage";
import type { HandlerContext } from "@/state/handlers/context";
import { mayLeave } from "@/state/handlers/leaveGuard";
import { runScan } from "@/state/handlers/scan";

export async function pickFolder(ctx: HandlerContext): Promise<void> {
  const { client, dispatch, getState, notify, storage, t } = ctx;
  if (!(await mayLeave(ctx))) return;
  let path: string | null;
  try {
    // It opens where the user is: the folder scanned now.
    path = await client.openFolderDialog(getState().rootPath ?? undefined);
  } catch {
    return; // a picker that fails changes nothing and shows nothing
  }
  if (path === null) return;
  storage.setItem(LAST_ROOT_KEY, path);
  dispatch({ type: "folderChosen", rootPath: path });
  notify.message(t("selectedFolderToast"), path);
  await runScan(ctx, path);
}

export async function clearSavedFolder(ctx: HandlerContext): Promise<void> {
  if (!(await mayLeave(ctx))) return;
  ctx.storage.removeItem(LAST_ROOT_KEY);
  ctx.dispatch({ type: "folderForgotten" });
  ctx.setSettingsOpen(false);
}
