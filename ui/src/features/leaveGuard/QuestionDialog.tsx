import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { AlertDialog } from "@/components/ui/alert-dialog";
import { Button } from "@/components/ui/button";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";
import type { Question } from "@/state/reducer";
import { statusLine } from "@/state/status";

/**
 * The question the handlers wait on: whether to drop unsaved edits, what to
 * do about a save refused because the file changed on disk, whether to save
 * without keeping a version when the history failed, and whether to replace
 * a read-only file. Cancel has
 * the focus at first, and Escape answers Cancel.
 */
export function QuestionDialog() {
  const { t } = useTranslation();
  const question = usePageSelector((state) => state.question);
  const { answerQuestion } = useHandlers();
  const cancel = useRef<HTMLButtonElement>(null);
  const kind = question?.kind ?? "discard";
  const { title, description } = texts(question, t);

  return (
    <AlertDialog
      open={question !== null}
      title={title}
      description={description}
      onCancel={() => answerQuestion("cancel")}
      initialFocus={cancel}
    >
      {kind === "conflict" ? (
        <>
          <Button variant="outline" onClick={() => answerQuestion("reload")}>
            {t("reload")}
          </Button>
          <Button onClick={() => answerQuestion("overwrite")}>{t("overwrite")}</Button>
        </>
      ) : kind === "revert" ? (
        <Button variant="outline" onClick={() => answerQuestion("discard")}>
          {t("discard")}
        </Button>
      ) : kind === "historyUnavailable" ? (
        <Button variant="outline" onClick={() => answerQuestion("saveWithout")}>
          {t("saveWithoutHistory")}
        </Button>
      ) : kind === "readOnly" ? (
        <Button variant="outline" onClick={() => answerQuestion("replace")}>
          {t("replaceReadOnly")}
        </Button>
      ) : (
        <>
          <Button className="bg-save text-black hover:bg-save/90" onClick={() => answerQuestion("save")}>
            {t("save")}
          </Button>
          <Button variant="outline" onClick={() => answerQuestion("discard")}>
            {t("discard")}
          </Button>
        </>
      )}
      <Button ref={cancel} variant="outline" onClick={() => answerQuestion("cancel")}>
        {t("cancel")}
      </Button>
    </AlertDialog>
  );
}

/** The question's title and the sentence under it. */
function texts(question: Question | null, t: Parameters<typeof statusLine>[1]): { title: string; description: string } {
  const file = question?.fileName ?? "";
  switch (question?.kind) {
    case "conflict":
      return { title: t("fileChangedTitle"), description: t("fileChangedDescription", { file }) };
    case "revert":
      return { title: t("revertQuestion", { file }), description: t("discardDescription", { file }) };
    case "historyUnavailable":
      return { title: t("historyUnavailableQuestion", { reason: statusLine(question.reason, t) }), description: t("historyUnavailableDescription", { file }) };
    case "readOnly":
      return { title: t("readOnlyQuestion", { file }), description: t("readOnlyDescription") };
    default:
      return { title: t("discardTitle"), description: t("discardDescription", { file }) };
  }
}
