import { useTranslation } from "react-i18next";
import { usePageSelector } from "@/state/AppStateProvider";
import { selectedGroup } from "@/state/selectors";
import { statusLine } from "@/state/status";

/** The selected group's name and, at the right, the status line. */
export function MainTitle() {
  const { t } = useTranslation();
  const groupName = usePageSelector((state) => selectedGroup(state)?.name ?? null);
  const statusMessage = usePageSelector((state) => state.statusMessage);
  return (
    <div className="flex items-baseline justify-between gap-4">
      <h2 className="min-w-0 text-lg font-semibold break-words">{groupName ?? t("noGroupSelected")}</h2>
      <p role="status" className="shrink-0 text-right text-sm text-muted-foreground">
        {statusMessage && statusLine(statusMessage, t)}
      </p>
    </div>
  );
}
