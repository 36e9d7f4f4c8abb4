import { FolderOpen } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { useHandlers } from "@/state/AppStateProvider";

/**
 * Opens the native folder picker: icon-only and named "Select folder" in the
 * header; with `labelled`, the first screen's call to action, "Choose folder".
 */
export function FolderButton({ labelled = false }: { labelled?: boolean }) {
  const { t } = useTranslation();
  const { pickFolder } = useHandlers();
  if (labelled) {
    return (
      <Button onClick={() => void pickFolder()}>
        <FolderOpen aria-hidden="true" />
        {t("chooseFolder")}
      </Button>
    );
  }
  const label = t("selectFolder");
  return (
    <Button size="icon" aria-label={label} title={label} onClick={() => void pickFolder()}>
      <FolderOpen aria-hidden="true" />
    </Button>
  );
}
