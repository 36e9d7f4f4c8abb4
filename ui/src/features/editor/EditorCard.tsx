import { useEffect, type ReactNode } from "react";
import { Save } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { LabelledSwitch } from "@/components/ui/labelled-switch";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { DiffTab } from "@/features/editor/DiffList";
import { DuplicateKeysBanner } from "@/features/editor/DuplicateKeysBanner";
import { DiskChangeBanner } from "@/features/guard";
import { BackupIgnoreNote, CompareTab, ExampleComparison, LeftoverTempsNotice, TrackedFileBanner } from "@/features/health";
import { RawEditor, usePrefetchRawEditor } from "@/features/editor/RawEditor";
import { ReadAsSelect } from "@/features/reading";
import { useSaveShortcut } from "@/features/editor/useSaveShortcut";
import { ProblemsTab, useOpenProblems } from "@/features/problems";
import { countedProblems } from "@/lib/checks/checks";
import { useHandlers, usePageDispatch, usePageSelector } from "@/state/AppStateProvider";
import type { PageState } from "@/state/reducer";

type Tab = PageState["activeTab"];
const TABS: readonly Tab[] = ["table", "raw", "diff", "compare", "problems"];

/** The editor card: switches, Revert and Save over the banners, the comparison with the example file and the five tabs. */
export function EditorCard({ table }: { table: ReactNode }) {
  const { t } = useTranslation();
  const activeTab = usePageSelector((state) => state.activeTab);
  const maskValues = usePageSelector((state) => state.maskValues);
  const createBackup = usePageSelector((state) => state.createBackup);
  const noFile = usePageSelector((state) => state.selectedFile === null);
  const dispatch = usePageDispatch();
  const asking = usePageSelector((state) => state.question !== null);
  const { saveFile, revertFile, loadCompareFiles, chooseBackup } = useHandlers();
  // While a question is on screen the answer decides whether to save.
  useSaveShortcut(!noFile && !asking, saveFile);
  usePrefetchRawEditor();

  return (
    <section
      aria-labelledby="variables-heading"
      className="rounded-lg border border-border bg-card p-4 text-card-foreground shadow-sm"
    >
      <div className="flex flex-wrap items-center justify-between gap-x-4 gap-y-3">
        <div className="flex flex-wrap items-center gap-x-4 gap-y-2">
          <h2 id="variables-heading" className="text-lg font-semibold">
            {t("variables")}
          </h2>
          <ReadAsSelect />
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <LabelledSwitch
            label={t("showValues")}
            checked={!maskValues}
            onCheckedChange={(on) => dispatch({ type: "maskChosen", masked: !on })}
            className="pr-2"
          />
          <LabelledSwitch
            label={t("backup")}
            checked={createBackup}
            onCheckedChange={(on) => chooseBackup(on)}
            className="pr-2"
          />
          <Button variant="outline" disabled={noFile} onClick={() => void revertFile()}>
            {t("revert")}
          </Button>
          <Button
            variant="accent"
            disabled={noFile}
            className="bg-save text-black hover:bg-save/90"
            onClick={() => void saveFile()}
          >
            <Save aria-hidden="true" />
            {t("save")}
          </Button>
        </div>
      </div>
      <BackupIgnoreNote />
      <div className="mt-4">
        <DiskChangeBanner />
        <TrackedFileBanner />
        <LeftoverTempsNotice />
        <DuplicateKeysBanner />
        <ExampleComparison />
        <Tabs
          value={activeTab}
          onValueChange={(value) => {
            if (!(TABS as readonly string[]).includes(value)) return;
            dispatch({ type: "tabChosen", tab: value as Tab });
            // The other files are read each time the tab opens, so it shows them as they are now.
            if (value === "compare") void loadCompareFiles();
          }}
        >
          <TabsList>
            <TabsTrigger value="table">{t("table")}</TabsTrigger>
            <TabsTrigger value="raw">{t("raw")}</TabsTrigger>
            <TabsTrigger value="diff">{t("diff")}</TabsTrigger>
            <TabsTrigger value="compare">{t("compare")}</TabsTrigger>
            <ProblemsTrigger />
          </TabsList>
          <TabsContent value="table">{table}</TabsContent>
          <TabsContent value="raw">
            <RawEditor />
          </TabsContent>
          <TabsContent value="diff">
            <DiffTab />
          </TabsContent>
          <TabsContent value="compare">
            <CompareTab />
          </TabsContent>
          <TabsContent value="problems">
            <ProblemsTab />
          </TabsContent>
        </Tabs>
      </div>
    </section>
  );
}

/**
 * The Problems tab's name, with the count of errors and warnings; the count
 * is also kept for the file list, which shows it beside the file.
 */
function ProblemsTrigger() {
  const { t } = useTranslation();
  const count = countedProblems(useOpenProblems());
  const path = usePageSelector((state) => state.selectedFile?.absolutePath ?? null);
  const dispatch = usePageDispatch();
  useEffect(() => {
    if (path !== null) dispatch({ type: "problemsCounted", path, count });
  }, [path, count, dispatch]);
  return <TabsTrigger value="problems">{count > 0 ? t("problemsCount", { count }) : t("problems")}</TabsTrigger>;
}
