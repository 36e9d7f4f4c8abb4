// Copies that saves interrupted by a crash or a kill left beside the open
// file: each holds a whole copy of what was being saved, values included.

import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { OneLine } from "@/components/ui/one-line";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";

/** Over the open file while copies of interrupted saves lie beside it, with the button that removes them. */
export function LeftoverTempsNotice() {
  const { t } = useTranslation();
  const count = usePageSelector((state) => state.document?.leftoverTemps ?? 0);
  const { removeLeftoverTemps } = useHandlers();
  if (count === 0) return null;
  return (
    <div
      role="status"
      className="mb-1 flex items-center justify-between gap-3 rounded-md border border-warning/40 bg-warning/10 px-3 py-1 text-sm text-warning"
    >
      <OneLine full={t("leftoverTemps", { count })}>{t("leftoverTemps", { count })}</OneLine>
      <Button size="sm" variant="outline" className="h-7 shrink-0" onClick={() => void removeLeftoverTemps()}>
        {t("removeLeftoverTemps")}
      </Button>
    </div>
  );
}
