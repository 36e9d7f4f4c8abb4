import type { ReactNode } from "react";
import { TriangleAlert } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Badge } from "@/components/ui/badge";
import { ListItemButton } from "@/components/ui/list-item-button";
import { SectionHeading } from "@/components/ui/section-heading";
import type { EnvFileRef } from "@/lib/types";
import { formatModifiedAt, formatSize } from "@/lib/fileFormat";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";
import { isDirty, selectedGroup } from "@/state/selectors";

// One empty list for "no group selected", so the selection keeps its identity.
const NO_FILES: EnvFileRef[] = [];

/**
 * What other parts of the page mark on each file (git's view of it, the
 * keys it lacks), before and after its count of problems; the page composes
 * them in.
 */
export type FileMarks = { before?: (file: EnvFileRef) => ReactNode; after?: (file: EnvFileRef) => ReactNode };

/** The files of the selected project; the open one is highlighted. */
export function EnvFilesCard({ marks = {} }: { marks?: FileMarks }) {
  const { t } = useTranslation();
  const files = usePageSelector((state) => selectedGroup(state)?.envFiles ?? NO_FILES);
  const scanning = usePageSelector((state) => state.scanState === "scanning");
  const selectedId = usePageSelector((state) => state.selectedFile?.id ?? null);
  const dirty = usePageSelector(isDirty);
  const problemCounts = usePageSelector((state) => state.problemCounts);
  const { openEnvFile } = useHandlers();
  return (
    <section aria-label={t("envFiles")} className="mt-6 mb-8 rounded-lg border border-border bg-card p-4 text-card-foreground shadow-sm">
      <div className="flex items-center gap-3">
        <SectionHeading>{t("envFiles")}</SectionHeading>
        {scanning && <Badge variant="secondary">{t("scanning")}</Badge>}
      </div>
      <FileList
        files={files}
        selectedId={selectedId}
        unsavedLabel={dirty ? t("unsavedChanges") : null}
        marks={marks}
        problemCounts={problemCounts}
        onOpen={openEnvFile}
      />
    </section>
  );
}

type FileListProps = {
  files: EnvFileRef[];
  selectedId: string | null;
  /** Spoken name of the open file's unsaved-changes dot; null while it has none. */
  unsavedLabel: string | null;
  marks: FileMarks;
  /** Errors and warnings of the files checked so far, by absolutePath. */
  problemCounts: Record<string, number>;
  onOpen: (file: EnvFileRef) => unknown;
};

function FileList({ files, selectedId, unsavedLabel, marks, problemCounts, onOpen }: FileListProps) {
  const { i18n } = useTranslation();
  if (files.length === 0) return null;
  return (
    <ul className="mt-4 flex flex-col gap-2">
      {files.map((file) => {
        const selected = file.id === selectedId;
        return (
          <li key={file.id}>
            <ListItemButton
              selected={selected}
              selectedClassName="bg-selected-file"
              onClick={() => void onOpen(file)}
              className="flex flex-col"
            >
              <span className="flex w-full items-baseline justify-between gap-3">
                <span className="flex min-w-0 items-center gap-2">
                  <span className="min-w-0 text-sm font-medium break-all">{file.fileName}</span>
                  {selected && unsavedLabel !== null && (
                    <span
                      role="img"
                      aria-label={unsavedLabel}
                      title={unsavedLabel}
                      className="size-2 shrink-0 rounded-full bg-save"
                    />
                  )}
                  {marks.before?.(file)}
                  <ProblemMarker count={problemCounts[file.absolutePath] ?? 0} />
                  {marks.after?.(file)}
                </span>
                <span className="shrink-0 text-xs text-muted-foreground">{formatSize(file.size, i18n.language)}</span>
              </span>
              <span className="mt-1 text-xs text-muted-foreground">{formatModifiedAt(file.modifiedAt, i18n.language)}</span>
            </ListItemButton>
          </li>
        );
      })}
    </ul>
  );
}

/** The count of a checked file's errors and warnings; nothing when it has none or was not checked. */
function ProblemMarker({ count }: { count: number }) {
  const { t } = useTranslation();
  if (count === 0) return null;
  const label = t("fileProblems", { count });
  return (
    <span
      role="img"
      aria-label={label}
      title={label}
      className="inline-flex shrink-0 items-center gap-0.5 rounded-full bg-warning/15 px-1.5 text-xs text-warning"
    >
      <TriangleAlert aria-hidden="true" className="size-3" />
      {count}
    </span>
  );
}
