import { FileWarning, RotateCw } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";
import { statusLine } from "@/state/status";

/** In place of the tabs while the open file could not be read: why, its path, and a way to read it again. */
export function UnreadableFile() {
  const { t } = useTranslation();
  const unreadable = usePageSelector((state) => state.unreadable);
  const { openEnvFile } = useHandlers();
  if (!unreadable) return null;
  return (
    <div role="alert" className="flex min-h-0 flex-1 flex-col items-center justify-center gap-3 rounded-md border border-destructive/40 p-6 text-center">
      <FileWarning aria-hidden="true" className="size-8 text-destructive" />
      <p className="max-w-prose text-base">{statusLine(unreadable.status, t)}</p>
      <p className="max-w-full font-mono text-xs break-all text-muted-foreground">{unreadable.file.absolutePath}</p>
      <Button variant="outline" onClick={() => void openEnvFile(unreadable.file)}>
        <RotateCw aria-hidden="true" />
        {t("tryAgain")}
      </Button>
    </div>
  );
}
