import { useEffect, useMemo, useState } from "react";
import { History } from "lucide-react";
import { useTranslation } from "react-i18next";
import { DiffList } from "@/components/DiffList";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { cn } from "@/components/ui/cn";
import { textLines } from "@/lib/lineModel";
import type { EnvDocument } from "@/lib/types";
import type { LoaderId } from "@/lib/reading/reading";
import { useHandlers, usePageDispatch, usePageSelector } from "@/state/AppStateProvider";
import type { HistoryEntry } from "@/state/handlers";
import { changeList, openLoader } from "@/state/selectors";

/** A version's time to the second, in the page's language: saves a minute apart would look the same without them. */
function keptTime(ms: number, language: string): string {
  return new Intl.DateTimeFormat(language, { dateStyle: "medium", timeStyle: "medium" }).format(ms);
}

/** What restoring `entry` would change in the open document (its values as the loader reads them). */
function changesOf(entry: HistoryEntry, document: EnvDocument, loader: LoaderId) {
  return changeList(document.lines, { ...document, lines: textLines(entry.text) }, loader);
}

/** "History" in the editor's header: the open file's kept versions in a dialog. */
export function HistoryButton() {
  const { t } = useTranslation();
  const path = usePageSelector((state) => (state.unreadable ? null : (state.selectedFile?.absolutePath ?? null)));
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button variant="outline" disabled={path === null} onClick={() => setOpen(true)}>
        <History aria-hidden="true" />
        {t("history")}
      </Button>
      {open && path !== null && <HistoryDialog path={path} onClose={() => setOpen(false)} />}
    </>
  );
}

function HistoryDialog({ path, onClose }: { path: string; onClose(): void }) {
  const { t, i18n } = useTranslation();
  const handlers = useHandlers();
  const fileName = usePageSelector((state) => state.selectedFile?.fileName ?? "");
  const document = usePageSelector((state) => state.document);
  const loader = usePageSelector(openLoader);
  const masked = usePageSelector((state) => state.maskValues);
  const [entries, setEntries] = useState<HistoryEntry[] | null>(null);
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [askingAll, setAskingAll] = useState(false);

  const dispatch = usePageDispatch();
  useEffect(() => {
    let shown = true;
    void handlers.historyOf(path).then((found) => {
      if (shown) setEntries(found ?? []);
    });
    return () => {
      shown = false;
    };
  }, [handlers, path]);
  const counts = useMemo(
    () => new Map((entries ?? []).map((entry) => [entry.id, document ? changesOf(entry, document, loader).length : 0])),
    [entries, document, loader],
  );
  const chosen = entries?.find((entry) => entry.id === chosenId) ?? null;
  const changes = useMemo(() => (chosen && document ? changesOf(chosen, document, loader) : []), [chosen, document, loader]);
  const time = (entry: HistoryEntry) => keptTime(entry.at, i18n.language);
  const after = (found: HistoryEntry[] | null) => {
    if (found === null) return;
    setEntries(found);
    if (!found.some((entry) => entry.id === chosenId)) setChosenId(null);
  };
  const versions = (entries ?? []).filter((entry) => entry.kind === "version");

  return (
    <Dialog open onOpenChange={(next) => !next && onClose()}>
      <DialogContent closeLabel={t("close")} className="w-[min(92vw,52rem)]">
        <DialogHeader>
          <DialogTitle>{t("historyTitle", { file: fileName })}</DialogTitle>
          <DialogDescription>{t("historyDescription")}</DialogDescription>
        </DialogHeader>
        {entries !== null && entries.length === 0 && <p className="mt-4 text-sm text-muted-foreground">{t("historyEmpty")}</p>}
        {entries !== null && entries.length > 0 && (
          <div className="mt-4 grid min-h-0 grid-cols-[minmax(0,18rem)_minmax(0,1fr)] gap-4">
            <ul aria-label={t("history")} className="flex flex-col gap-1">
              {entries.map((entry) => (
                <li key={entry.id} className="flex items-center gap-1">
                  <button
                    type="button"
                    aria-pressed={entry.id === chosenId}
                    onClick={() => setChosenId(entry.id)}
                    className={cn(
                      "flex min-w-0 flex-1 cursor-pointer flex-col rounded-md border border-border px-2 py-1 text-left text-sm hover:bg-accent",
                      entry.id === chosenId && "bg-selected-file",
                    )}
                  >
                    <span className="font-medium">{time(entry)}</span>
                    <span className="text-xs text-muted-foreground">
                      {t("historySize", { count: entry.size })} · {t("historyChanged", { count: counts.get(entry.id) ?? 0 })}
                    </span>
                    {entry.kind === "beside" && (
                      <span className="text-xs text-warning" title={entry.name}>
                        {t("historyBeside")}
                      </span>
                    )}
                  </button>
                  {entry.kind === "version" ? (
                    <Button
                      variant="outline"
                      aria-label={t("historyDeleteLabel", { time: time(entry) })}
                      onClick={() => void handlers.deleteHistoryVersion(path, entry.id).then(after)}
                    >
                      {t("historyDelete")}
                    </Button>
                  ) : (
                    handlers.canMoveBeside() && (
                      <Button variant="outline" onClick={() => void handlers.moveBesideIntoHistory(path, entry.id).then(after)}>
                        {t("historyMoveIn")}
                      </Button>
                    )
                  )}
                </li>
              ))}
            </ul>
            <div className="min-w-0">
              {chosen && (
                <>
                  <p className="mb-2 text-sm">{t("historyDiffHeading")}</p>
                  <DiffList changes={changes} masked={masked} textChanged={document !== null && textLines(chosen.text).join("\n") !== document.lines.join("\n")} />
                  <Button
                    className="mt-3"
                    onClick={() => {
                      handlers.restoreText(chosen.text);
                      dispatch({ type: "statusSaid", status: { key: "historyRestored", values: { time: time(chosen) } } });
                      onClose();
                    }}
                  >
                    {t("historyRestore")}
                  </Button>
                </>
              )}
            </div>
          </div>
        )}
        {versions.length > 0 && (
          <div className="mt-4 flex flex-wrap items-center gap-2 border-t border-border pt-3">
            {askingAll ? (
              <>
                <p className="text-sm">
                  {t("historyDeleteAllQuestion", { file: fileName })} {t("historyDeleteAllDescription")}
                </p>
                <Button
                  variant="outline"
                  onClick={() => {
                    setAskingAll(false);
                    void handlers.deleteAllHistory(path).then(after);
                  }}
                >
                  {t("historyDelete")}
                </Button>
                <Button variant="outline" onClick={() => setAskingAll(false)}>
                  {t("cancel")}
                </Button>
              </>
            ) : (
              <Button variant="outline" onClick={() => setAskingAll(true)}>
                {t("historyDeleteAll")}
              </Button>
            )}
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
