import { useEffect, type ReactNode } from "react";
import { Save } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { LabelledSwitch } from "@/components/ui/labelled-switch";
import { ScrollArea } from "@/components/ui/scroll-area";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { DiffTab } from "@/features/editor/DiffList";
import { DuplicateKeysBanner } from "@/features/editor/DuplicateKeysBanner";
import { RawEditor, usePrefetchRawEditor } from "@/features/editor/RawEditor";
import { UnreadableFile } from "@/features/editor/UnreadableFile";
import { useSaveShortcut } from "@/features/editor/useSaveShortcut";
import { countedProblems, worstProblem } from "@/lib/checks/checks";
import { useOpenProblems } from "@/state/useOpenProblems";
import { isDirty } from "@/state/selectors";
import { useHandlers, usePageDispatch, usePageSelector } from "@/state/AppStateProvider";
import type { PageState } from "@/state/reducer";

type Tab = PageState["activeTab"];
const TABS: readonly Tab[] = ["table", "raw", "diff", "compare", "environment", "problems"];

/**
 * What other parts of the page show in the editor card; the page composes
 * them in, so the card knows none of them.
 */
export interface EditorSlots {
  /** Over the switches: which project and file are open, and the status line. */
  title?: ReactNode;
  /** The table of variables. */
  table: ReactNode;
  /** Beside the heading: how the file is read. */
  readAs?: ReactNode;
  /** Beside Revert: the open file's kept versions. */
  history?: ReactNode;
  /** Under the buttons: a note of a line about the header's settings. */
  note?: ReactNode;
  /** Over the tabs, each a line when it has something to say, then the comparison with the example file. */
  banners?: ReactNode;
  comparison?: ReactNode;
  compareTab?: ReactNode;
  /** What the program sees: the project's files as its convention loads them. */
  environmentTab?: ReactNode;
  problemsTab?: ReactNode;
}

/**
 * The right pane: a fixed header (the open file, how it is read, the
 * switches, Revert and Save), the banners and the comparison with the
 * example file a line each, then the tabs, whose content scrolls by itself.
 */
export function EditorCard({ title, table, readAs, history, note, banners, comparison, compareTab, environmentTab, problemsTab }: EditorSlots) {
  const { t } = useTranslation();
  const activeTab = usePageSelector((state) => state.activeTab);
  const maskValues = usePageSelector((state) => state.maskValues);
  const keepHistory = usePageSelector((state) => state.keepHistory);
  const noFile = usePageSelector((state) => state.selectedFile === null);
  const unreadable = usePageSelector((state) => state.unreadable !== null);
  const dispatch = usePageDispatch();
  const asking = usePageSelector((state) => state.question !== null);
  const dirty = usePageSelector(isDirty);
  const { saveFile, revertFile, loadCompareFiles, chooseKeepHistory } = useHandlers();
  // While a question is on screen the answer decides whether to save.
  useSaveShortcut(!noFile && !asking, saveFile);
  usePrefetchRawEditor();

  return (
    <section aria-labelledby="variables-heading" className="flex min-h-0 flex-1 flex-col">
      <div className="shrink-0">
        {title}
        <h2 id="variables-heading" className="sr-only">
          {t("variables")}
        </h2>
        <div className="mt-1 flex flex-wrap items-center justify-between gap-x-4 gap-y-1">
          <div className="flex min-w-0 flex-wrap items-center gap-x-4 gap-y-1">{readAs}</div>
          <div className="flex flex-wrap items-center gap-2">
            <LabelledSwitch
              label={t("showValues")}
              checked={!maskValues}
              onCheckedChange={(on) => dispatch({ type: "maskChosen", masked: !on })}
              className="pr-2"
            />
            <LabelledSwitch
              label={t("keepHistory")}
              checked={keepHistory}
              onCheckedChange={(on) => chooseKeepHistory(on)}
              className="pr-2"
            />
            {history}
            <Button variant="outline" disabled={noFile} onClick={() => void revertFile()}>
              {t("revert")}
            </Button>
            <Button
              variant="accent"
              disabled={noFile || !dirty}
              title={noFile || dirty ? undefined : t("noUnsavedChanges")}
              className="bg-save text-black hover:bg-save/90 disabled:pointer-events-auto"
              onClick={() => void saveFile()}
            >
              <Save aria-hidden="true" />
              {t("save")}
            </Button>
          </div>
        </div>
        {note}
      </div>
      <div className="mt-2 shrink-0 empty:hidden">
        {banners}
        <DuplicateKeysBanner />
        {comparison}
      </div>
      {unreadable ? (
        <UnreadableFile />
      ) : (
        <Tabs
          value={activeTab}
          className="min-h-0 flex-1"
          onValueChange={(value) => {
            if (!(TABS as readonly string[]).includes(value)) return;
            dispatch({ type: "tabChosen", tab: value as Tab });
            // The other files are read each time the tab opens, so it shows them as they are now.
            if (value === "compare" || value === "environment") void loadCompareFiles();
          }}
        >
          <TabsList className="shrink-0">
            <TabsTrigger value="table">{t("table")}</TabsTrigger>
            <TabsTrigger value="raw">{t("raw")}</TabsTrigger>
            <TabsTrigger value="diff">{t("diff")}</TabsTrigger>
            <TabsTrigger value="compare">{t("compare")}</TabsTrigger>
            <TabsTrigger value="environment">{t("environmentTab")}</TabsTrigger>
            <ProblemsTrigger />
          </TabsList>
          <Pane value="table">{table}</Pane>
          <Pane value="raw">
            <RawEditor />
          </Pane>
          <Pane value="diff">
            <DiffTab />
          </Pane>
          <Pane value="compare">{compareTab}</Pane>
          <Pane value="environment">{environmentTab}</Pane>
          <Pane value="problems">{problemsTab}</Pane>
        </Tabs>
      )}
    </section>
  );
}

/** A tab's content: it fills the rest of the main area and scrolls inside itself, the header staying put. */
function Pane({ value, children }: { value: Tab; children: ReactNode }) {
  return (
    <TabsContent value={value} className="mt-2 min-h-0 flex-1">
      <ScrollArea className="h-full overflow-x-auto pr-2">{children}</ScrollArea>
    </TabsContent>
  );
}

/**
 * The Problems tab's name, with the count of errors and warnings; the count
 * is also kept for the file list, which shows it beside the file.
 */
function ProblemsTrigger() {
  const { t } = useTranslation();
  const problems = useOpenProblems();
  const count = countedProblems(problems);
  const worst = worstProblem(problems);
  const path = usePageSelector((state) => state.selectedFile?.absolutePath ?? null);
  const dispatch = usePageDispatch();
  useEffect(() => {
    if (path !== null) dispatch({ type: "problemsCounted", path, count, worst });
  }, [path, count, worst, dispatch]);
  return <TabsTrigger value="problems">{count > 0 ? t("problemsCount", { count }) : t("problems")}</TabsTrigger>;
}
