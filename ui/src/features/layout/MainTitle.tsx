import { useTranslation } from "react-i18next";
import { usePageSelector } from "@/state/AppStateProvider";
import { selectedGroup } from "@/state/selectors";
import { statusLine } from "@/state/status";

/** The selected group's name and, at the right, the status line. */
export function MainTitle() {
  const { t } = useTranslation();
  const groupName = usePageSelector((state) => selectedGroup(state)?.name ?? null);
  const groupPath = usePageSelector((state) => selectedGroup(state)?.rootPath);
  const statusMessage = usePageSelector((state) => state.statusMessage);
  return (
    <div className="flex items-baseline justify-between gap-4">
      <h2 className="min-w-0 text-lg font-semibold break-words" title={groupPath}>
        {groupName ?? t("noGroupSelected")}
      </h2>
      <p role="status" className="max-w-[60%] min-w-0 text-right text-sm break-words text-muted-foreground">
        {statusMessage && statusLine(statusMessage, t)}
      </p>
    </div>
  );
}
