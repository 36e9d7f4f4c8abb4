// Every edit of the open document comes in here: a value set, a key renamed,
// a variable removed or added from the table, a fix and its undo from the
// problems list, the raw text typed. The table's edits are written as the
// project's loader reads them and read back: one it would not read back as
// meant is not made, and the status line says so.

import { applyFix } from "@/lib/checks/fixes";
import { addMissingKeys } from "@/lib/exampleFile";
import type { FileProblem, FixId } from "@/lib/checks/checks";
import { linesOfText, relinesText } from "@/lib/lineModel";
import { loaderLabel, type LoaderId } from "@/lib/reading/reading";
import { addVariable, removeKey, renameKeyReadBack, setValue } from "@/lib/reading/writeBack";
import { openExample, openLoader } from "@/state/selectors";
import type { HandlerContext } from "@/state/handlers/context";

/** "done", or "notWritten" when the loader would not read the edit back (the status line says so). */
export type EditOutcome = "done" | "notWritten";

/** The open document's lines and loader, or null when no file is open. */
function open(ctx: HandlerContext): { lines: string[]; loader: LoaderId } | null {
  const state = ctx.getState();
  return state.document ? { lines: state.document.lines, loader: openLoader(state) } : null;
}

function notWritten(ctx: HandlerContext, loader: LoaderId): EditOutcome {
  ctx.dispatch({ type: "statusSaid", status: { key: "valueNotWritten", values: { loader: loaderLabel(loader) } } });
  return "notWritten";
}

/** Lines the page made (a view's own edit of the lines) take the place of the document's. */
export function applyLines({ dispatch, getState }: HandlerContext, lines: string[]): void {
  if (getState().document) dispatch({ type: "updateDocumentLines", lines });
}

export function setVariableValue(ctx: HandlerContext, key: string, value: string): EditOutcome {
  const doc = open(ctx);
  if (!doc) return "notWritten";
  const written = setValue(doc.lines, key, value, doc.loader);
  if (!written) return notWritten(ctx, doc.loader);
  applyLines(ctx, written.lines);
  return "done";
}

/** Every assignment of `key` renamed to `newKey` (a key every loader reads: the caller checks). */
export function renameVariable(ctx: HandlerContext, key: string, newKey: string): EditOutcome {
  const doc = open(ctx);
  if (!doc) return "notWritten";
  const renamed = renameKeyReadBack(doc.lines, key, newKey, doc.loader);
  if (!renamed) return notWritten(ctx, doc.loader);
  applyLines(ctx, renamed);
  return "done";
}

export function removeVariable(ctx: HandlerContext, key: string): void {
  const doc = open(ctx);
  if (doc) applyLines(ctx, removeKey(doc.lines, key, doc.loader));
}

/** A new assignment at the end; false when the loader would not read it back. */
export function addNewVariable(ctx: HandlerContext, key: string, value: string): boolean {
  const doc = open(ctx);
  if (!doc) return false;
  const added = addVariable(doc.lines, key, value, doc.loader);
  if (!added) return false;
  applyLines(ctx, added.lines);
  return true;
}

/** The keys of the project's example file that the document lacks, added at its end. */
export function addMissingExampleKeys(ctx: HandlerContext): void {
  const state = ctx.getState();
  const example = openExample(state);
  if (state.document && example) applyLines(ctx, addMissingKeys(state.document.lines, example.lines, openLoader(state)));
}

/** Makes the fix as one edit; false when it would change a value a loader reads (nothing is made then). */
export function fixProblem(ctx: HandlerContext, fix: FixId, problem: FileProblem): boolean {
  const doc = open(ctx);
  if (!doc) return false;
  const after = applyFix(fix, problem, doc.lines, doc.loader);
  if (!after) return false;
  ctx.dispatch({ type: "fixApplied", fix: { fix, before: doc.lines, after } });
  return true;
}

/** Takes the last fix back, while the document still holds what it made. */
export function undoFix(ctx: HandlerContext): void {
  ctx.dispatch({ type: "fixUndone" });
}

export function applyRawText(ctx: HandlerContext, text: string): void {
  const { document } = ctx.getState();
  if (!document) {
    ctx.dispatch({ type: "setRawText", rawText: text });
    return;
  }
  // Typing changes a line or two: when the lines held are still those of
  // the last raw edit, the lines it left alone stay the same strings, so
  // the reading finds the changed ones at once and reads only them again.
  const earlier = ctx.lastRawEdit?.lines === document.lines ? ctx.lastRawEdit : null;
  ctx.lastRawEdit = earlier ? relinesText(text, earlier) : linesOfText(text);
  ctx.dispatch({ type: "setRawText", rawText: text, lines: ctx.lastRawEdit.lines });
}
