// Moving between projects and files, and reverting the open one.

import type { EnvFileRef, ProjectGroup } from "@/lib/types";
import type { HandlerContext } from "@/state/handlers/context";
import { mayLeave } from "@/state/handlers/leaveGuard";
import { ask } from "@/state/handlers/question";
import { readFile } from "@/state/handlers/read";
import { isDirty } from "@/state/selectors";

/** Shows `group` and opens its first file; no question asked. */
export async function showGroup(ctx: HandlerContext, group: ProjectGroup): Promise<void> {
  ctx.dispatch({ type: "groupShown", groupId: group.id });
  const first = group.envFiles[0];
  if (first) await readFile(ctx, first);
}

/** Opens `file`, asking first about unsaved edits; a file of another project makes that project the one shown. */
export async function openEnvFile(ctx: HandlerContext, file: EnvFileRef): Promise<void> {
  if (!(await mayLeave(ctx))) return;
  const state = ctx.getState();
  const group = state.groups.find((candidate) => candidate.envFiles.some((listed) => listed.id === file.id));
  if (group && group.id !== state.selectedGroupId) ctx.dispatch({ type: "groupShown", groupId: group.id });
  await readFile(ctx, file);
}

export async function selectGroup(ctx: HandlerContext, group: ProjectGroup): Promise<void> {
  // A group without files leaves the open document (and its edits) open.
  if (group.envFiles.length > 0 && !(await mayLeave(ctx))) return;
  await showGroup(ctx, group);
}

/** Reads the open file again, dropping its edits: asked first while there are any. */
export async function revertFile(ctx: HandlerContext): Promise<void> {
  const state = ctx.getState();
  const { selectedFile } = state;
  if (!selectedFile) return;
  if (isDirty(state) && (await ask(ctx, { kind: "revert", fileName: selectedFile.fileName })) !== "discard") return;
  await readFile(ctx, selectedFile);
}
