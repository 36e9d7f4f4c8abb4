// The one question on screen, and the user's answer to it.

import type { Question } from "@/state/reducer";
import type { Answer, HandlerContext } from "@/state/handlers/context";

/** Shows `question` and settles with the answer; a question still open when another comes counts as cancelled. */
export function ask(ctx: HandlerContext, question: Question): Promise<Answer> {
  ctx.settleQuestion?.("cancel");
  return new Promise((resolve) => {
    ctx.settleQuestion = resolve;
    ctx.dispatch({ type: "questionAsked", question });
  });
}

export function answerQuestion(ctx: HandlerContext, answer: Answer): void {
  const settle = ctx.settleQuestion;
  ctx.settleQuestion = null;
  ctx.dispatch({ type: "questionClosed" });
  settle?.(answer);
}
