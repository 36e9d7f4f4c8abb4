import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { cn } from "@/components/ui/cn";
import { keyMatrix, type CellState } from "@/lib/keyMatrix";
import { readLines, valueMap } from "@/lib/reading/reading";
import type { EnvFileRef } from "@/lib/types";
import { usePageSelector } from "@/state/AppStateProvider";
import { filesBeforeInProject } from "@/state/environment";
import { openLoader, selectedGroup } from "@/state/selectors";

const CELL_TEXT = { set: "compareSet", empty: "compareEmpty", missing: "compareMissing" } as const;
const NO_FILES: EnvFileRef[] = [];

/**
 * Which keys each env file of the selected project has, as the project's
 * loader reads them: a column per file in
 * list order, a row per key. Values are never shown. The open file's column
 * is its edited lines; the others are the lines read when the tab opened.
 * A key a file lacks but a file loaded before it (in a mode of the
 * project's environment) sets is not missing there: it comes from that file.
 */
export function CompareTab() {
  const { t } = useTranslation();
  const group = usePageSelector(selectedGroup);
  const openPath = usePageSelector((state) => state.selectedFile?.absolutePath ?? null);
  const document = usePageSelector((state) => state.document);
  const read = usePageSelector((state) => state.compareFiles);
  const loader = usePageSelector(openLoader);
  const files = group?.envFiles ?? NO_FILES;
  const columns = useMemo(
    () =>
      files.map((file) => {
        const lines = file.absolutePath === openPath && document ? document.lines : (read[file.absolutePath] ?? null);
        return lines ? valueMap(readLines(lines, loader)) : null;
      }),
    [files, openPath, document, read, loader],
  );
  const rows = useMemo(() => keyMatrix(columns), [columns]);
  const slice = usePageSelector((state) => state.environment);
  // Per column, the columns of the files loaded before it, the one that wins last first.
  const earlier = useMemo(
    () =>
      group
        ? files.map((file) =>
            filesBeforeInProject(slice, group, file)
              .map((before) => files.indexOf(before))
              .filter((index) => index >= 0)
              .reverse(),
          )
        : [],
    [slice, group, files],
  );
  const sourceOf = (key: string, column: number): string | null => {
    const index = earlier[column]?.find((candidate) => columns[candidate]?.has(key));
    return index === undefined ? null : files[index]!.fileName;
  };
  if (!group || files.length === 0) return null;

  return (
    <div className="w-max min-w-full rounded-md border border-border">
      <table className="w-full border-collapse text-sm">
        <caption className="sr-only">{t("compareCaption", { project: group.name })}</caption>
        <thead>
          <tr className="sticky top-0 border-b border-border bg-muted">
            <th scope="col" className="px-3 py-2 text-left font-medium text-muted-foreground">
              {t("keyLabel")}
            </th>
            {files.map((file) => (
              <th key={file.id} scope="col" className="px-3 py-2 text-left align-bottom font-medium whitespace-nowrap">
                <span>{file.fileName}</span>
                {read[file.absolutePath] === null && file.absolutePath !== openPath && (
                  <span className="block text-xs font-normal text-destructive">{t("compareUnreadable")}</span>
                )}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.key} className="border-b border-border last:border-b-0">
              <th scope="row" className="px-3 py-1.5 text-left font-mono text-xs font-normal whitespace-nowrap">
                {row.key}
              </th>
              {row.cells.map((cell, index) => {
                const from = cell === "missing" ? sourceOf(row.key, index) : null;
                return from !== null ? (
                  <Cell key={files[index]!.id} state="inherited" text={t("environmentFrom", { file: from })} />
                ) : (
                  <Cell key={files[index]!.id} state={cell} text={cell ? t(CELL_TEXT[cell]) : ""} />
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

/** A cell's state; "inherited": the file lacks the key, a file loaded before it sets it. */
function Cell({ state, text }: { state: CellState | "inherited" | null; text: string }) {
  return (
    <td
      className={cn(
        "px-3 py-1.5",
        state === "missing" && "bg-warning/10 font-medium text-warning",
        (state === "empty" || state === "inherited") && "text-muted-foreground",
      )}
    >
      {text}
    </td>
  );
}
