import { useTranslation } from "react-i18next";
import { usePageSelector } from "@/state/AppStateProvider";
import { selectedGroup } from "@/state/selectors";
import { statusLine } from "@/state/status";

/** The selected project's name and the open file's, and at the right the status line; one line each at most. */
export function MainTitle() {
  const { t } = useTranslation();
  const groupName = usePageSelector((state) => selectedGroup(state)?.name ?? null);
  const groupPath = usePageSelector((state) => selectedGroup(state)?.rootPath);
  const file = usePageSelector((state) => state.selectedFile);
  const statusMessage = usePageSelector((state) => state.statusMessage);
  const status = statusMessage ? statusLine(statusMessage, t) : "";
  return (
    <div className="flex min-w-0 items-baseline justify-between gap-4">
      <div className="flex min-w-0 items-baseline gap-2" title={file?.absolutePath ?? groupPath}>
        <h2 className="min-w-0 truncate text-lg font-semibold">{groupName ?? t("noGroupSelected")}</h2>
        {file && (
          <span className="min-w-0 shrink-0 truncate text-sm text-muted-foreground">
            <span aria-hidden="true">/ </span>
            {file.fileName}
          </span>
        )}
      </div>
      <div title={status || undefined} className="max-w-[55%] min-w-0">
        <p role="status" className="truncate text-right text-sm text-muted-foreground">
          {status}
        </p>
      </div>
    </div>
  );
}
