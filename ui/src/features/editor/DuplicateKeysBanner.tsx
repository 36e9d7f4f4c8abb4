import { useDeferredValue, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { usePageSelector } from "@/state/AppStateProvider";
import { duplicateList, openLoader } from "@/state/selectors";

/** Warns, without blocking the save, that some keys are assigned more than once. */
export function DuplicateKeysBanner() {
  const { t } = useTranslation();
  // Behind the keystroke that changed the lines: the editor first, then this.
  const document = useDeferredValue(usePageSelector((state) => state.document));
  const loader = usePageSelector(openLoader);
  const keys = useMemo(() => duplicateList(document, loader), [document, loader]);
  if (keys.length === 0) return null;
  return (
    <div
      role="status"
      className="mb-4 rounded-md border border-destructive/40 bg-destructive/10 px-3 py-2 text-sm text-destructive"
    >
      {t("duplicateKeys", { keys: keys.join(", ") })}
    </div>
  );
}
