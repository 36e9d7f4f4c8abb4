import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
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
      className="mb-4 flex flex-wrap items-center justify-between gap-3 rounded-md border border-primary/40 bg-primary/10 px-3 py-2 text-sm"
    >
      <span className="min-w-0 break-all">{t("changedOnDisk", { file: fileName })}</span>
      <span className="flex shrink-0 gap-2">
        <Button variant="outline" className="h-8 px-3" onClick={() => void reloadChangedFile()}>
          {t("reload")}
        </Button>
        <Button variant="ghost" className="h-8 px-3" onClick={dismissChangeNotice}>
          {t("dismiss")}
        </Button>
      </span>
    </div>
  );
}
