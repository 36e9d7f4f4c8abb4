import { FolderOpen } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { useHandlers } from "@/state/AppStateProvider";

/** Opens the native folder picker; icon-only, named "Select folder". */
export function FolderButton() {
  const { t } = useTranslation();
  const { pickFolder } = useHandlers();
  const label = t("selectFolder");
  return (
    <Button size="icon" aria-label={label} title={label} onClick={() => void pickFolder()}>
      <FolderOpen aria-hidden="true" />
    </Button>
  );
}
