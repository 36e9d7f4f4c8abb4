import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { AlertDialog } from "@/components/ui/alert-dialog";
import { Button } from "@/components/ui/button";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";

/**
 * The question the handlers wait on: whether to drop unsaved edits, or what
 * to do about a save refused because the file changed on disk. Cancel has
 * the focus at first, and Escape answers Cancel.
 */
export function QuestionDialog() {
  const { t } = useTranslation();
  const question = usePageSelector((state) => state.question);
  const { answerQuestion } = useHandlers();
  const cancel = useRef<HTMLButtonElement>(null);
  const file = question?.fileName ?? "";
  const conflict = question?.kind === "conflict";
  const revert = question?.kind === "revert";

  return (
    <AlertDialog
      open={question !== null}
      title={conflict ? t("fileChangedTitle") : revert ? t("revertQuestion", { file }) : t("discardTitle")}
      description={conflict ? t("fileChangedDescription", { file }) : t("discardDescription", { file })}
      onCancel={() => answerQuestion("cancel")}
      initialFocus={cancel}
    >
      {conflict ? (
        <>
          <Button variant="outline" onClick={() => answerQuestion("reload")}>
            {t("reload")}
          </Button>
          <Button onClick={() => answerQuestion("overwrite")}>{t("overwrite")}</Button>
        </>
      ) : revert ? (
        <Button variant="outline" onClick={() => answerQuestion("discard")}>
          {t("discard")}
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
