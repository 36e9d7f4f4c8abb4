// The guard over unsaved edits: a gesture that would replace an edited
// document first asks the user; the host asks too when the window closes.

import type { CloseQuestionTexts } from "@/lib/bridge";
import { isDirty } from "@/state/selectors";
import type { HandlerContext } from "@/state/handlers/context";
import { ask } from "@/state/handlers/question";
import { save } from "@/state/handlers/save";

/**
 * Whether a gesture may replace the open document: at once when nothing
 * is unsaved; otherwise as the user answers: Discard goes on, Save goes on
 * once the save succeeded, Cancel (or Escape) stays.
 */
export async function mayLeave(ctx: HandlerContext): Promise<boolean> {
  const state = ctx.getState();
  if (!isDirty(state) || !state.selectedFile) return true;
  const answer = await ask(ctx, { kind: "discard", fileName: state.selectedFile.fileName });
  if (answer === "discard") return true;
  if (answer === "save") return save(ctx);
  return false;
}

/** Gives the host the texts of its question when the window closes with edits. */
export function offerCloseQuestion({ client }: HandlerContext, texts: CloseQuestionTexts): void {
  // Without them the host asks in English: nothing to tell the user.
  client.setCloseQuestion?.(texts).catch(() => {});
}
