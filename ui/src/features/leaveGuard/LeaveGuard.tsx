import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";
import { isDirty } from "@/state/selectors";

// Asking before the page is left: the engine asks only while a handler
// stops the unload, and the shell answers that with a native question. The
// handler is held only while there are unsaved edits, so a clean window
// closes at once.
function holdUnload(event: BeforeUnloadEvent): void {
  event.preventDefault();
  // Older engines ask only when returnValue is set as well.
  event.returnValue = "";
}

/** Holds the leave-page question while the open document has unsaved edits. Draws nothing. */
export function LeaveGuard() {
  const dirty = usePageSelector(isDirty);
  const file = usePageSelector((state) => state.document?.file.fileName ?? "");
  const { offerCloseQuestion } = useHandlers();
  const { t } = useTranslation();
  // The host asks natively; it asks in the page's language, about this file.
  useEffect(() => {
    if (!dirty) return;
    offerCloseQuestion({
      title: t("discardTitle"),
      detail: t("discardDescription", { file }),
      discard: t("discard"),
      cancel: t("cancel"),
    });
  }, [dirty, file, offerCloseQuestion, t]);
  useEffect(() => {
    if (!dirty) return;
    window.addEventListener("beforeunload", holdUnload);
    return () => window.removeEventListener("beforeunload", holdUnload);
  }, [dirty]);
  return null;
}
