// Copies that interrupted saves left beside the open file.

import { failureText } from "@/lib/failures";
import type { HandlerContext } from "@/state/handlers/context";

/** Removes the copies interrupted saves left beside the open file, and says how many went. */
export async function removeLeftoverTemps({ client, dispatch, getState }: HandlerContext): Promise<void> {
  const { selectedFile } = getState();
  if (!selectedFile || !client.removeLeftoverTemps) return;
  const path = selectedFile.absolutePath;
  try {
    const removed = await client.removeLeftoverTemps(path);
    dispatch({ type: "leftoverTempsRemoved", path });
    dispatch({ type: "statusSaid", status: { key: "leftoverTempsRemoved", values: { count: removed } } });
  } catch (failure) {
    dispatch({ type: "statusSaid", status: failureText(failure, "write", path) });
  }
}
