import { useDeferredValue, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { OneLine } from "@/components/ui/one-line";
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
    <div role="status" className="mb-1 flex rounded-md border border-warning/40 bg-warning/10 px-3 py-1 text-sm text-warning">
      <OneLine full={t("duplicateKeys", { keys: keys.join(", ") })}>{t("duplicateKeys", { keys: keys.join(", ") })}</OneLine>
    </div>
  );
}
