// Every edit of the open document comes in here: a value set, a key renamed,
// a variable removed or added from the table, a fix from the problems list,
// the raw text typed, a change made in many files while the open one has
// edits; and the steps back and forward through them (undo, redo). Each
// reaches the state as one action, documentEdited, dispatched only here. The
// table's edits are written as the project's loader reads them and read
// back: one it would not read back as meant is not made, and the status line
// says so.

import { applyFix } from "@/lib/checks/fixes";
import { addMissingKeys } from "@/lib/exampleFile";
import type { FileProblem, FixId } from "@/lib/checks/checks";
import { linesOfText, relinesText, textLines } from "@/lib/lineModel";
import { loaderLabel, type LoaderId } from "@/lib/reading/reading";
import { addVariable, removeKey, renameKeyReadBack, setValue } from "@/lib/reading/writeBack";
import { openComparison } from "@/state/missingKeys";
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

interface EditMade {
  /** The raw text as typed, when the edit was typed there. */
  rawText?: string;
  /** Edits of one burst made soon after each other are one step back. */
  burst?: string;
  fix?: FixId;
}

/** The document takes `lines`, as one step of its history (or part of the burst's step). */
function edited({ dispatch, getState }: HandlerContext, lines: string[], made: EditMade = {}): void {
  if (getState().document) dispatch({ type: "documentEdited", origin: "edit", lines, at: Date.now(), ...made });
}

/** Lines the page made (a view's own edit of the lines) take the place of the document's. */
export function applyLines(ctx: HandlerContext, lines: string[]): void {
  edited(ctx, lines);
}

export function setVariableValue(ctx: HandlerContext, key: string, value: string): EditOutcome {
  const doc = open(ctx);
  if (!doc) return "notWritten";
  const written = setValue(doc.lines, key, value, doc.loader);
  if (!written) return notWritten(ctx, doc.loader);
  // The keys typed into one value field are one step back.
  edited(ctx, written.lines, { burst: `value:${key}` });
  return "done";
}

/** Every assignment of `key` renamed to `newKey` (a key every loader reads: the caller checks). */
export function renameVariable(ctx: HandlerContext, key: string, newKey: string): EditOutcome {
  const doc = open(ctx);
  if (!doc) return "notWritten";
  const renamed = renameKeyReadBack(doc.lines, key, newKey, doc.loader);
  if (!renamed) return notWritten(ctx, doc.loader);
  // A key is renamed as it is typed: the keys typed are one step back.
  edited(ctx, renamed, { burst: "rename" });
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

/** The keys of the project's example file that the document lacks and no file loaded before it sets, added at its end. */
export function addMissingExampleKeys(ctx: HandlerContext): void {
  const state = ctx.getState();
  const example = openExample(state);
  // Only the keys no file loaded before this one sets: a placeholder in an override file would hide their values.
  const comparison = openComparison(state, ctx.search.index);
  if (state.document && example && comparison && comparison.missing.length > 0) {
    applyLines(ctx, addMissingKeys(state.document.lines, example.lines, openLoader(state), comparison.missing));
  }
}

/** Makes the fix as one edit; false when it would change a value a loader reads (nothing is made then). */
export function fixProblem(ctx: HandlerContext, fix: FixId, problem: FileProblem): boolean {
  const doc = open(ctx);
  if (!doc) return false;
  const after = applyFix(fix, problem, doc.lines, doc.loader);
  if (!after) return false;
  edited(ctx, after, { fix });
  return true;
}

/** Takes the last fix back, while the document still holds what it made (the last step of the history). */
export function undoFix(ctx: HandlerContext): void {
  const { document, lastFix } = ctx.getState();
  if (document && lastFix && document.lines === lastFix.after) undoEdit(ctx);
}

/** Goes back one step of the open file's edits; false when there is none. */
export function undoEdit({ dispatch, getState }: HandlerContext): boolean {
  const { document, history } = getState();
  const step = history.undo[history.undo.length - 1];
  if (!document || !step) return false;
  dispatch({ type: "documentEdited", origin: "undo", lines: step.lines, rawText: step.rawText });
  return true;
}

/** Goes forward again one step undone; false when there is none. */
export function redoEdit({ dispatch, getState }: HandlerContext): boolean {
  const { document, history } = getState();
  const step = history.redo[history.redo.length - 1];
  if (!document || !step) return false;
  dispatch({ type: "documentEdited", origin: "redo", lines: step.lines, rawText: step.rawText });
  return true;
}

export function applyRawText(ctx: HandlerContext, text: string): void {
  const { document } = ctx.getState();
  if (!document) {
    ctx.dispatch({ type: "documentEdited", origin: "edit", lines: [], rawText: text });
    return;
  }
  // Typing changes a line or two: when the lines held are still those of
  // the last raw edit, the lines it left alone stay the same strings, so
  // the reading finds the changed ones at once and reads only them again.
  const earlier = ctx.lastRawEdit?.lines === document.lines ? ctx.lastRawEdit : null;
  ctx.lastRawEdit = earlier ? relinesText(text, earlier) : linesOfText(text);
  // A burst of typing is one step back (the raw editor has its own undo too).
  edited(ctx, ctx.lastRawEdit.lines, { rawText: text, burst: "raw" });
}

/**
 * A text of the file (a version from its history) takes the place of the
 * document's lines as one edit: unsaved until saved, and a step back like any other.
 */
export function restoreText(ctx: HandlerContext, text: string): void {
  edited(ctx, textLines(text));
}
