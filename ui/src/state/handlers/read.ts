// Reading a file into the editor.

import { failureText } from "@/lib/failures";
import type { EnvFileRef } from "@/lib/types";
import type { HandlerContext } from "@/state/handlers/context";
import { readExampleOf } from "@/state/handlers/beside";
import { isDirty } from "@/state/selectors";

/** Reads `file` into the editor; false (and "Read failed") when the read fails. */
export async function readFile(ctx: HandlerContext, file: EnvFileRef): Promise<boolean> {
  const { client, dispatch, getState } = ctx;
  readExampleOf(ctx, file);
  try {
    const document = await client.readEnvFile(file.absolutePath);
    if (!document || !Array.isArray(document.lines)) throw new Error("Malformed file answer");
    dispatch({ type: "openFileSuccess", file, document });
    return true;
  } catch (failure) {
    const state = getState();
    const { selectedFile: open, groups } = state;
    const status = failureText(failure, "read", file.absolutePath);
    // Another file was asked for (its edits saved or dropped as the user
    // chose), or nothing is unsaved: the file asked for is the open one,
    // shown as unreadable rather than as an empty table.
    if (!isDirty(state) || open?.absolutePath !== file.absolutePath) {
      const group = groups.find((candidate) => candidate.envFiles.some((f) => f.absolutePath === file.absolutePath));
      dispatch({ type: "fileUnreadable", file, status, groupId: group?.id ?? null });
      return false;
    }
    // The file open before stays open with its edits (nothing is lost to
    // a read that failed), and so does its project: the heading must name
    // the project whose keys the table shows.
    const openGroup = open && groups.find((group) => group.envFiles.some((f) => f.absolutePath === open.absolutePath));
    dispatch({ type: "fileReadFailed", status, openGroupId: openGroup ? openGroup.id : null });
    return false;
  }
}
