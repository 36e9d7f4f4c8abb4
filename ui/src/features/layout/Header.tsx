import { useEffect, type ReactNode } from "react";
import { RefreshCw } from "lucide-react";
import { useTranslation } from "react-i18next";
import { AppIcon } from "@/components/AppIcon";
import { Button } from "@/components/ui/button";
import { FolderButton } from "@/features/layout/FolderButton";
import { FolderPath } from "@/features/layout/FolderPath";
import { SettingsButton } from "@/features/layout/SettingsButton";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";

/** The app's name, then `actions` (other parts' buttons) before the scan, folder and settings buttons. */
export function Header({ actions }: { actions?: ReactNode }) {
  const { t } = useTranslation();
  const scanning = usePageSelector((state) => state.scanState === "scanning");
  const rootPath = usePageSelector((state) => state.rootPath);
  const { stopScan, rescan } = useHandlers();
  // F5 scans again, as in a file manager; the web view's own reload never runs.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "F5" || event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
      event.preventDefault();
      if (!event.repeat) void rescan();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [rescan]);
  return (
    <header className="flex h-14 shrink-0 items-center justify-between gap-4 border-b border-border px-4">
      <div className="flex min-w-0 items-center gap-3">
        <AppIcon size={32} />
        <div className="min-w-0">
          <h1 className="text-lg leading-6 font-semibold">{t("appTitle")}</h1>
          <p className="hidden truncate text-xs text-muted-foreground lg:block">{t("appSubtitle")}</p>
        </div>
      </div>
      <div className="flex min-w-0 flex-1 items-center justify-end gap-2">
        {scanning ? (
          <Button variant="outline" onClick={() => void stopScan()}>
            {t("cancelScan")}
          </Button>
        ) : (
          <>
            {actions}
            <Button variant="outline" disabled={rootPath === null} onClick={() => void rescan()}>
              <RefreshCw aria-hidden="true" />
              {t("rescan")}
            </Button>
            <FolderButton />
          </>
        )}
        <SettingsButton />
        <FolderPath path={rootPath} />
      </div>
    </header>
  );
}
