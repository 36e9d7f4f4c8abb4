// The files read beside the open one: its example (for the comparison) and
// the project's other files (for the Compare tab). A file that cannot be
// read shows as such there; nothing is said about it.

import { exampleFileOf } from "@/lib/exampleFile";
import type { EnvFileRef } from "@/lib/types";
import { selectedGroup } from "@/state/selectors";
import type { HandlerContext } from "@/state/handlers/context";

/** The lines of a file read beside the open one; null when it cannot be read. */
export async function linesOf({ client }: HandlerContext, file: EnvFileRef): Promise<string[] | null> {
  try {
    const document = await client.readEnvFile(file.absolutePath);
    return Array.isArray(document?.lines) ? document.lines : null;
  } catch {
    return null;
  }
}

/** Reads the example file `example` of `file` for the comparison. */
export async function readExample(ctx: HandlerContext, file: EnvFileRef, example: EnvFileRef): Promise<void> {
  const lines = await linesOf(ctx, example);
  ctx.dispatch({ type: "exampleRead", example: { forPath: file.absolutePath, file: example, lines } });
}

/** Starts reading the example of `file`, when the scanned files hold one. */
export function readExampleOf(ctx: HandlerContext, file: EnvFileRef): void {
  const example = exampleFileOf(file, ctx.getState().groups.flatMap((group) => group.envFiles));
  if (example) void readExample(ctx, file, example);
}

/** Reads the other files of the selected group for the Compare tab. */
export async function loadCompareFiles(ctx: HandlerContext): Promise<void> {
  const state = ctx.getState();
  const open = state.selectedFile;
  const others = (selectedGroup(state)?.envFiles ?? []).filter((file) => file.absolutePath !== open?.absolutePath);
  if (others.length === 0) return;
  const lines = await Promise.all(others.map((file) => linesOf(ctx, file)));
  ctx.dispatch({
    type: "compareFilesRead",
    files: Object.fromEntries(others.map((file, index) => [file.absolutePath, lines[index]!])),
  });
}

/** Reads one file the Compare tab shows again, after another program changed it. */
export async function rereadCompareFile(ctx: HandlerContext, path: string): Promise<void> {
  const file = selectedGroup(ctx.getState())?.envFiles.find((candidate) => candidate.absolutePath === path);
  if (!file) return;
  const lines = await linesOf(ctx, file);
  const { compareFiles } = ctx.getState();
  if (path in compareFiles) ctx.dispatch({ type: "compareFilesRead", files: { ...compareFiles, [path]: lines } });
}
