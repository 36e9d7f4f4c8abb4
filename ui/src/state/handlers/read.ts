// Reading a file into the editor.

import { failureText } from "@/lib/failures";
import type { EnvFileRef } from "@/lib/types";
import type { HandlerContext } from "@/state/handlers/context";
import { readExampleOf } from "@/state/handlers/beside";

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
    // The file open before stays open with its edits (nothing is lost to
    // a read that failed), and so does its project: the heading must name
    // the project whose keys the table shows.
    const { selectedFile: open, groups } = getState();
    const openGroup = open && groups.find((group) => group.envFiles.some((f) => f.absolutePath === open.absolutePath));
    const status = failureText(failure, "read", file.absolutePath);
    dispatch({ type: "fileReadFailed", status, openGroupId: openGroup ? openGroup.id : null });
    return false;
  }
}
