// Edits of the open document, from the table and from the raw text.

import { parseText, reparseText } from "@/lib/lineModel";
import type { EnvLine } from "@/lib/types";
import type { HandlerContext } from "@/state/handlers/context";

export function applyLines({ dispatch, getState }: HandlerContext, lines: EnvLine[]): void {
  if (getState().document) dispatch({ type: "updateDocumentLines", lines });
}

export function applyRawText(ctx: HandlerContext, text: string): void {
  const { document } = ctx.getState();
  if (!document) {
    ctx.dispatch({ type: "setRawText", rawText: text });
    return;
  }
  // Typing changes a line or two: when the lines held are still those of
  // the last raw edit, only the lines it changed are parsed again.
  const earlier = ctx.lastRawEdit?.lines === document.lines ? ctx.lastRawEdit : null;
  ctx.lastRawEdit = earlier ? reparseText(text, earlier) : parseText(text);
  ctx.dispatch({ type: "setRawText", rawText: text, lines: ctx.lastRawEdit.lines });
}
