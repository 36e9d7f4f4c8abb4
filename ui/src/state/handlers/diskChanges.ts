// Outside changes to the files the page shows, as the host tells of them.

import { failureText } from "@/lib/failures";
import type { EnvFileRef, FileChangedNotice } from "@/lib/types";
import type { HandlerContext } from "@/state/handlers/context";
import { readExample, rereadCompareFile } from "@/state/handlers/beside";
import { mayLeave } from "@/state/handlers/leaveGuard";
import { readFile } from "@/state/handlers/read";

/** A notice from the native side: the open file's is shown; the example and compared files are read again. */
export function noticeReceived(ctx: HandlerContext, notice: FileChangedNotice): void {
  const { selectedFile, example, compareFiles } = ctx.getState();
  ctx.search.refresh([notice.path]);
  if (selectedFile?.absolutePath === notice.path) {
    void openFileChanged(ctx, selectedFile);
    return;
  }
  // The views beside the open file follow their files without asking:
  // nothing of the user's is at stake there.
  if (selectedFile && example?.forPath === selectedFile.absolutePath && example.file.absolutePath === notice.path) {
    void readExample(ctx, selectedFile, example.file);
  }
  if (notice.path in compareFiles) void rereadCompareFile(ctx, notice.path);
}

/**
 * Another program changed the open file: what it holds now decides what is
 * said. Other bytes: the banner that offers to reload. The same bytes (a
 * touch, a rewrite of the same text): nothing. Gone or unreadable: the
 * reason, with the path, and no offer to reload what cannot be read.
 */
async function openFileChanged({ client, dispatch, getState }: HandlerContext, file: EnvFileRef): Promise<void> {
  const path = file.absolutePath;
  const stillOpen = () => getState().selectedFile?.absolutePath === path && getState().document !== null;
  try {
    const current = await client.readEnvFile(path);
    if (!stillOpen() || current?.contentHash === getState().document?.contentHash) return;
    dispatch({ type: "changedOnDisk", path });
  } catch (failure) {
    if (stillOpen()) dispatch({ type: "changedFileUnreadable", status: failureText(failure, "read", path) });
  }
}

/** Reads the changed file again, asking first when there are unsaved edits. */
export async function reloadChangedFile(ctx: HandlerContext): Promise<void> {
  const { selectedFile, changedOnDisk } = ctx.getState();
  if (!selectedFile || changedOnDisk !== selectedFile.absolutePath) return;
  if (await mayLeave(ctx)) await readFile(ctx, selectedFile);
}

export function dismissChangeNotice({ dispatch }: HandlerContext): void {
  dispatch({ type: "changeNoticeDismissed" });
}
