import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { OneLine } from "@/components/ui/one-line";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";

/** Tells that another program changed the open file, with Reload and Dismiss. */
export function DiskChangeBanner() {
  const { t } = useTranslation();
  const fileName = usePageSelector((state) =>
    state.changedOnDisk !== null && state.changedOnDisk === state.selectedFile?.absolutePath
      ? state.selectedFile.fileName
      : null,
  );
  const { reloadChangedFile, dismissChangeNotice } = useHandlers();
  if (fileName === null) return null;
  return (
    <div
      role="status"
      className="mb-1 flex items-center justify-between gap-3 rounded-md border border-primary/40 bg-primary/10 px-3 py-1 text-sm"
    >
      <OneLine full={t("changedOnDisk", { file: fileName })}>{t("changedOnDisk", { file: fileName })}</OneLine>
      <span className="flex shrink-0 gap-2">
        <Button variant="outline" className="h-7 px-3" onClick={() => void reloadChangedFile()}>
          {t("reload")}
        </Button>
        <Button variant="ghost" className="h-7 px-3" onClick={dismissChangeNotice}>
          {t("dismiss")}
        </Button>
      </span>
    </div>
  );
}
