// Copies that saves interrupted by a crash or a kill left beside the open
// file: each holds a whole copy of what was being saved, values included.

import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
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
      className="mb-4 flex flex-wrap items-center justify-between gap-3 rounded-md border border-warning/40 bg-warning/10 px-3 py-2 text-sm text-warning"
    >
      <span>{t("leftoverTemps", { count })}</span>
      <Button size="sm" variant="outline" onClick={() => void removeLeftoverTemps()}>
        {t("removeLeftoverTemps")}
      </Button>
    </div>
  );
}
