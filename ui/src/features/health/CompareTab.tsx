import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { cn } from "@/components/ui/cn";
import { keyMatrix, type CellState } from "@/lib/keyMatrix";
import { readLines, valueMap } from "@/lib/reading/reading";
import type { EnvFileRef } from "@/lib/types";
import { usePageSelector } from "@/state/AppStateProvider";
import { openLoader, selectedGroup } from "@/state/selectors";

const CELL_TEXT = { set: "compareSet", empty: "compareEmpty", missing: "compareMissing" } as const;
const NO_FILES: EnvFileRef[] = [];

/**
 * Which keys each env file of the selected project has, as the project's
 * loader reads them: a column per file in
 * list order, a row per key. Values are never shown. The open file's column
 * is its edited lines; the others are the lines read when the tab opened.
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
              {row.cells.map((cell, index) => (
                <Cell key={files[index]!.id} state={cell} text={cell ? t(CELL_TEXT[cell]) : ""} />
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function Cell({ state, text }: { state: CellState | null; text: string }) {
  return (
    <td
      className={cn(
        "px-3 py-1.5",
        state === "missing" && "bg-warning/10 font-medium text-warning",
        state === "empty" && "text-muted-foreground",
      )}
    >
      {text}
    </td>
  );
}
