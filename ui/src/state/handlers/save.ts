// Saving the open file: a write over the bytes the page last read or wrote,
// and the question when another program changed them in between.

import { CommandError, failureReason, isFileChanged } from "@/lib/client";
import { appErrorOf, failureText } from "@/lib/failures";
import { withLineEnding } from "@/lib/lineModel";
import type { PageState } from "@/state/reducer";
import { changeList, isDirty, openLoader } from "@/state/selectors";
import type { HandlerContext } from "@/state/handlers/context";
import { ask } from "@/state/handlers/question";
import { readFile } from "@/state/handlers/read";
import { writeOver, type Written } from "@/state/handlers/writeOver";
import type { StatusText } from "@/state/status";

function countChanges(state: PageState) {
  const counts = { added: 0, updated: 0, removed: 0 };
  for (const change of changeList(state.originalLines, state.document, openLoader(state))) counts[change.change] += 1;
  return counts;
}

// The title says that the save failed; the text says why, with the path.
function reportSaveFailure({ dispatch, notify, t }: HandlerContext, failure: unknown, path: string): void {
  const said = failureText(failure, "write", path);
  dispatch({ type: "statusSaid", status: said });
  notify.error(t("fileSaveErrorToast"), t(said.key, said.values));
}

/**
 * Why the history could not keep the old content, as a sentence: the
 * failure's cause said about the folder it concerns (the history's, when the
 * core names it).
 */
function historyReason(failure: unknown, path: string): StatusText {
  const error = appErrorOf(failure);
  const cause = error?.type === "IoError" ? error.cause : undefined;
  const about = error?.type === "IoError" && error.path ? error.path : path;
  if (!error || error.type !== "IoError" || !cause) return failureText(failure, "write", about);
  return failureText(new CommandError("write_env_file", { ...error, reason: cause, path: about }), "write", about);
}

/** Writes the raw text; true once it is on disk, false when it is not (failed, cancelled, reloaded). */
export async function save(ctx: HandlerContext): Promise<boolean> {
  const { client, dispatch, getState, notify, t } = ctx;
  const state = getState();
  const { document, selectedFile, rawText } = state;
  if (!document || !selectedFile) return false;
  if (!isDirty(state)) {
    // Nothing to write: Save is disabled then, and Ctrl+S only says so.
    notify.message(t("noChangesToSaveToast"));
    return true;
  }
  const path = selectedFile.absolutePath;
  const savedLines = document.lines;
  const counts = countChanges(state);
  const content = withLineEnding(rawText, document.lineEnding);
  let expectedHash: string | undefined = document.contentHash;
  let written: Written;
  // What the user allowed after being asked: to save without a version, to replace a read-only file.
  let keepHistory = true;
  let replaceReadOnly = false;
  const fileName = selectedFile.fileName;
  for (;;) {
    try {
      written = await writeOver(ctx, { path, content, expectedHash, base: document, lines: savedLines, keepHistory, replaceReadOnly });
      break;
    } catch (failure) {
      const reason = failureReason(failure);
      if (reason === "historyUnavailable" && keepHistory) {
        if ((await ask(ctx, { kind: "historyUnavailable", fileName, reason: historyReason(failure, path) })) !== "saveWithout") return false;
        keepHistory = false;
        continue;
      }
      if (reason === "readOnly" && !replaceReadOnly) {
        if ((await ask(ctx, { kind: "readOnly", fileName })) !== "replace") return false;
        replaceReadOnly = true;
        continue;
      }
      if (!isFileChanged(failure)) {
        reportSaveFailure(ctx, failure, path);
        return false;
      }
    }
    const answer = await ask(ctx, { kind: "conflict", fileName });
    if (answer === "reload") {
      if (getState().selectedFile?.absolutePath === path) await readFile(ctx, selectedFile);
      return false;
    }
    if (answer !== "overwrite") return false;
    // Overwrite still writes conditionally: against the bytes on disk
    // now, so a change made after this read is caught and asked about
    // again rather than lost as well.
    try {
      const current = await client.readEnvFile(path);
      if (typeof current?.contentHash !== "string") throw new Error("Malformed file answer");
      expectedHash = current.contentHash;
    } catch (failure) {
      reportSaveFailure(ctx, failure, path);
      return false;
    }
  }
  dispatch({
    type: "saveSuccess",
    path,
    lines: savedLines,
    text: rawText,
    contentHash: written.contentHash,
    statusMessage: { key: "fileSavedStatus" },
    size: written.size,
    modifiedAt: written.modifiedAt,
  });
  if (counts.added + counts.updated + counts.removed === 0) {
    // Comments, blank lines or quoting changed: the file was written all the same.
    notify.success(t("fileSavedToast"), t("fileSavedLayoutOnly"));
  } else {
    const backup = t(written.kept ? "fileSavedWithBackupSuffix" : "fileSavedWithoutBackupSuffix");
    notify.success(t("fileSavedToast"), t("fileSavedDescription", { ...counts, backup }));
  }
  return true;
}

export async function saveFile(ctx: HandlerContext): Promise<void> {
  await save(ctx);
}
