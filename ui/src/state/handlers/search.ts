// Across projects: opening a search result, and changing one key's value
// (or its name) in many files at once. Each file is written as a save
// writes it, over the bytes the index read: a file another program changed
// since is left alone and said so, never overwritten. The open file's
// unsaved edits are kept: the change is made in the editor as an edit.

import { isFileChanged } from "@/lib/client";
import { failureText } from "@/lib/failures";
import { loaderLabel, type LoaderId } from "@/lib/reading/reading";
import {
  changeEverywhere,
  renameEverywhere,
  type FilePlan,
  type PlanFile,
  type RenameRefusal,
} from "@/lib/search/plan";
import type { EnvDocument, EnvFileRef } from "@/lib/types";
import type { WrittenFile } from "@/state/reducer";
import { isDirty, openLoader } from "@/state/selectors";
import type { StatusText } from "@/state/status";
import type { HandlerContext } from "@/state/handlers/context";
import { applyLines } from "@/state/handlers/edits";
import { mayLeave } from "@/state/handlers/leaveGuard";
import { readFile } from "@/state/handlers/read";
import { writeOver, type Written } from "@/state/handlers/writeOver";

/** A change to make in every chosen file. */
export type EverywhereChange = { kind: "value"; key: string; value: string } | { kind: "rename"; key: string; newKey: string };

/** A chosen file left unchanged on disk, and why. */
export interface FileLeft {
  path: string;
  reason: StatusText;
}

export type EverywhereResult =
  | { changed: number; left: FileLeft[] }
  /** The rename was refused before any file was looked at. */
  | { refused: RenameRefusal };

/** Opens `file` (asking first about unsaved edits of another) and focuses the row of `key`. */
export async function openSearchHit(ctx: HandlerContext, file: EnvFileRef, key: string): Promise<void> {
  const { dispatch, getState } = ctx;
  ctx.setSearchOpen(false);
  const state = getState();
  const path = file.absolutePath;
  if (state.document === null || state.selectedFile?.absolutePath !== path) {
    if (!(await mayLeave(ctx))) return;
    const group = getState().groups.find((candidate) => candidate.envFiles.some((f) => f.absolutePath === path));
    if (group) dispatch({ type: "groupShown", groupId: group.id });
    const listed = group?.envFiles.find((f) => f.absolutePath === path) ?? file;
    if (!(await readFile(ctx, listed))) return;
  }
  dispatch({ type: "rowFocusAsked", key });
}

/**
 * Makes `change` in each of `paths` (files that set the key, as the index
 * read them). Answers how many files were written and, for each one that
 * was not, why; says the count on the status line and in a toast.
 */
export async function applyEverywhere(
  ctx: HandlerContext,
  change: EverywhereChange,
  paths: readonly string[],
): Promise<EverywhereResult> {
  const { client, dispatch, getState, notify, search, t } = ctx;
  const state = getState();
  const openPath = state.document && state.selectedFile ? state.selectedFile.absolutePath : null;
  const editsKept = openPath !== null && isDirty(state);
  const left: FileLeft[] = [];
  if (change.kind === "rename") {
    // A new key refused as such needs no file read.
    const refused = renameEverywhere([], [], change.key, change.newKey);
    if (!Array.isArray(refused)) return refused;
  }

  // Each file as it is on disk now, checked against what the index read.
  const files: PlanFile[] = [];
  for (const path of paths) {
    if (path === openPath && state.document) {
      files.push({ document: state.document, loader: openLoader(state) });
      continue;
    }
    let document: EnvDocument;
    try {
      document = await client.readEnvFile(path);
      if (!document || !Array.isArray(document.lines)) throw new Error("Malformed file answer");
    } catch (failure) {
      left.push({ path, reason: failureText(failure, "read", path) });
      continue;
    }
    const indexed = search.index.files.get(path);
    if (indexed?.contentHash && indexed.contentHash !== document.contentHash) {
      left.push({ path, reason: { key: "changedSinceRead" } });
      search.known(path, document);
      continue;
    }
    files.push({ document, loader: indexed?.loader ?? openLoader(state) });
  }
  const chosen = files.map((file) => file.document.file.absolutePath);
  const plans =
    change.kind === "value"
      ? changeEverywhere(files, chosen, change.key, change.value)
      : renameEverywhere(files, chosen, change.key, change.newKey);
  if (!Array.isArray(plans)) return plans;

  const written: WrittenFile[] = [];
  for (const plan of plans) {
    const file = files.find((candidate) => candidate.document.file.absolutePath === plan.path)!;
    if (plan.kind !== "write") {
      left.push({ path: plan.path, reason: refusalText(plan, file.loader, change) });
      continue;
    }
    if (plan.path === openPath && editsKept) {
      applyLines(ctx, plan.lines);
      left.push({ path: plan.path, reason: { key: "changedInEditor" } });
      continue;
    }
    let done: Written;
    try {
      const { path, content, expectedHash, lines } = plan;
      done = await writeOver(ctx, { path, content, expectedHash, base: file.document, lines });
    } catch (failure) {
      left.push({
        path: plan.path,
        reason: isFileChanged(failure) ? { key: "changedSinceRead" } : failureText(failure, "write", plan.path),
      });
      continue;
    }
    const { size, modifiedAt, contentHash } = done;
    written.push({
      path: plan.path,
      size,
      modifiedAt,
      ...(plan.path === openPath ? { open: { before: file.document.lines, lines: plan.lines, contentHash } } : {}),
    });
  }

  // In the order the files were chosen, whatever step left them.
  left.sort((a, b) => paths.indexOf(a.path) - paths.indexOf(b.path));
  const changed = written.length;
  dispatch({ type: "filesWritten", files: written, status: { key: "changedFiles", values: { count: changed } } });
  if (left.length === 0) notify.success(t("changedFiles", { count: changed }));
  else notify.warning(t("changedFiles", { count: changed }), t("filesLeftUnchanged", { count: left.length }));
  return { changed, left };
}

function refusalText(plan: Exclude<FilePlan, { kind: "write" }>, loader: LoaderId, change: EverywhereChange): StatusText {
  if (plan.kind === "unchanged") return { key: "alreadyHoldsValue" };
  switch (plan.reason) {
    case "keyExists":
      return { key: "alreadySetsKey", values: { key: plan.key ?? "" } };
    case "cannotWrite":
      return { key: "valueNotWritten", values: { loader: loaderLabel(loader) } };
    case "notSet":
    case "notRead":
      return { key: "noLongerSetsKey", values: { key: change.key } };
  }
}
