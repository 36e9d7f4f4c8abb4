import { useTranslation } from "react-i18next";
import { AppIcon } from "@/components/AppIcon";
import { FolderButton } from "@/features/layout/FolderButton";
import { SettingsButton } from "@/features/layout/SettingsButton";

/** The screen shown while no folder is chosen. */
export function EmptyState() {
  const { t } = useTranslation();
  return (
    <div className="relative flex h-screen items-center justify-center">
      <SettingsButton className="absolute top-6 right-6" />
      <main className="flex w-full max-w-2xl flex-col items-center px-6 text-center">
        <div className="flex items-center gap-3">
          <AppIcon size={44} />
          <h1 className="text-4xl font-semibold">{t("appTitle")}</h1>
        </div>
        <p className="mt-3 text-base text-muted-foreground">{t("emptyStateDescription")}</p>
        <div className="mt-6">
          <FolderButton labelled />
        </div>
      </main>
    </div>
  );
}
