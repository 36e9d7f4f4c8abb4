// Scanning the folder for projects, and what git says of the files found.

import { failureText } from "@/lib/failures";
import type { GitFileStatus, ProjectGroup } from "@/lib/types";
import { selectedGroup } from "@/state/selectors";
import type { HandlerContext } from "@/state/handlers/context";
import { showGroup } from "@/state/handlers/files";

export async function runScan(ctx: HandlerContext, rootPath: string): Promise<void> {
  const groups = await scanGroups(ctx, rootPath, "scanSuccess");
  if (!groups) return;
  // The first file is asked for before git, in this same turn: its answer
  // is what the user waits for, and the core answers git on a worker that
  // would otherwise hold up the read (measured: ~140 ms at start-up).
  const first = groups[0];
  const shown = first ? showGroup(ctx, first) : undefined;
  void readGitStatus(ctx, groups);
  await shown;
}

/**
 * Scans the folder again: new projects and files appear, and the open file
 * stays open with its edits (a file that vanished too, until it is left).
 */
export async function rescan(ctx: HandlerContext): Promise<void> {
  const { rootPath, scanState } = ctx.getState();
  if (rootPath === null || scanState === "scanning") return;
  const groups = await scanGroups(ctx, rootPath, "rescanSuccess");
  if (!groups) return;
  void readGitStatus(ctx, groups);
  const state = ctx.getState();
  const group = selectedGroup(state);
  if (!state.document && group) await showGroup(ctx, group);
}

export async function stopScan({ client, dispatch }: HandlerContext): Promise<void> {
  try {
    await client.cancelScan();
  } catch {
    return; // the scan goes on; nothing to report
  }
  dispatch({ type: "scanCanceled" });
}

/** The projects found under `rootPath`, told to the store as `done`; null (and said) when the scan failed. */
async function scanGroups(
  { client, dispatch, notify, t }: HandlerContext,
  rootPath: string,
  done: "scanSuccess" | "rescanSuccess",
): Promise<ProjectGroup[] | null> {
  dispatch({ type: "scanStart" });
  let groups: ProjectGroup[];
  let skippedCount: number;
  try {
    const result = await client.scanEnvFiles(rootPath);
    if (!result || !Array.isArray(result.groups)) throw new Error("Malformed scan answer");
    groups = result.groups;
    skippedCount = result.skippedCount;
  } catch (failure) {
    const said = failureText(failure, "scan", rootPath);
    dispatch({ type: "scanError", message: said });
    notify.error(t("scanErrorToast"), t(said.key, said.values));
    return null;
  }
  dispatch({ type: done, groups });
  if (groups.length === 0) notify.warning(t("scanEmptyToast"));
  else notify.success(t("scanSuccessToast"), t("scanSuccessDescription", { count: groups.length }));
  // The scan passed over folders it could not read: what it shows may be
  // missing projects from there.
  if (skippedCount > 0) notify.warning(t("scanSkippedToast", { count: skippedCount }));
  return groups;
}

/**
 * Where git stands on the scanned files, asked once for all of them and
 * never waited for. It only adds warnings to the list, so a failure shows
 * nothing but the absence of badges, and an answer about the files of an
 * earlier scan is dropped.
 */
async function readGitStatus({ client, dispatch, getState }: HandlerContext, groups: ProjectGroup[]): Promise<void> {
  const paths = groups.flatMap((group) => group.envFiles.map((file) => file.absolutePath));
  if (paths.length === 0) return;
  try {
    const entries = await client.gitStatus(paths);
    if (!Array.isArray(entries) || getState().groups !== groups) return;
    // A path the host refused has no state: no badge for it, the others keep theirs.
    const statuses = entries.filter((entry): entry is GitFileStatus => "state" in entry);
    dispatch({ type: "gitStatusSuccess", statuses });
  } catch {
    // no badges
  }
}
