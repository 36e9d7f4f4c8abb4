// Warnings about what git would keep of an env file: a badge on the file in
// the list and a banner over the open file.

import { useTranslation } from "react-i18next";
import { Badge } from "@/components/ui/badge";
import { OneLine } from "@/components/ui/one-line";
import { isExampleFile } from "@/lib/exampleFile";
import type { EnvFileRef } from "@/lib/types";
import { usePageSelector } from "@/state/AppStateProvider";
import { openFileGitStatus } from "@/state/selectors";

/**
 * "Tracked by git" or "Not ignored by git" for an env file; nothing for an
 * ignored file, a file outside any repository, an unknown state, or an
 * example file, whose place is in the repository.
 */
export function GitBadge({ file }: { file: EnvFileRef }) {
  const { t } = useTranslation();
  const status = usePageSelector((state) => state.gitStatus[file.absolutePath]);
  if (!status || isExampleFile(file.fileName)) return null;
  if (status.state === "tracked") return <Badge variant="destructive">{t("trackedByGit")}</Badge>;
  if (status.state === "untracked") return <Badge variant="caution">{t("notIgnoredByGit")}</Badge>;
  return null;
}

/** Over the open file while git tracks it. */
export function TrackedFileBanner() {
  const { t } = useTranslation();
  const tracked = usePageSelector(
    (state) => openFileGitStatus(state)?.state === "tracked" && !isExampleFile(state.selectedFile?.fileName ?? ""),
  );
  if (!tracked) return null;
  return (
    <div
      role="status"
      className="mb-1 flex rounded-md border border-destructive/40 bg-destructive/10 px-3 py-1 text-sm text-destructive"
    >
      <OneLine full={t("trackedFileBanner")}>{t("trackedFileBanner")}</OneLine>
    </div>
  );
}
