import { Settings } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { cn } from "@/components/ui/cn";
import { useSettingsOpen } from "@/state/AppStateProvider";

export function SettingsButton({ className }: { className?: string }) {
  const { t } = useTranslation();
  const [, setSettingsOpen] = useSettingsOpen();
  const label = t("settings");
  return (
    <Button
      variant="outline"
      size="icon"
      aria-label={label}
      title={label}
      className={cn(className)}
      onClick={() => setSettingsOpen(true)}
    >
      <Settings aria-hidden="true" />
    </Button>
  );
}
