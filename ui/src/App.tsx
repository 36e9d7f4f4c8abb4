import { Toaster } from "@/components/ui/toaster";
import { EditorCard } from "@/features/editor/EditorCard";
import { DiskChangeBanner } from "@/features/leaveGuard";
import { LeaveGuard } from "@/features/leaveGuard/LeaveGuard";
import { LazyQuestionDialog } from "@/features/leaveGuard/LazyQuestionDialog";
import { CompareTab, ExampleComparison, GitBadge, LeftoverTempsNotice, TrackedFileBanner } from "@/features/health";
import { EnvironmentTab } from "@/features/environment";
import { HistoryButton } from "@/features/history";
import { EmptyState } from "@/features/layout/EmptyState";
import { MainLayout } from "@/features/layout/MainLayout";
import { MainTitle } from "@/features/layout/MainTitle";
import { ProblemsTab } from "@/features/problems";
import { ProjectTree, type FileMarks } from "@/features/projects";
import { ReadAsSelect } from "@/features/readAs";
import { MissingKeysMarker, SearchButton } from "@/features/search";
import { LazySearchDialog } from "@/features/search/LazySearchDialog";
import { LazySettingsDialog } from "@/features/settings/LazySettingsDialog";
import { Shortcuts } from "@/features/shortcuts";
import { VariableTable } from "@/features/variables/VariableTable";
import { usePageSelector } from "@/state/AppStateProvider";
import { UsageLink } from "@/features/usages";
import { UsageSlotContext } from "@/state/usageSlot";

// The page is composed here: each feature draws its own part and takes the
// parts of others through slots, so no feature imports another.

const FILE_MARKS: FileMarks = {
  before: (file) => <GitBadge file={file} />,
  after: (file) => <MissingKeysMarker path={file.absolutePath} />,
};

const EDITOR_BANNERS = (
  <>
    <DiskChangeBanner />
    <TrackedFileBanner />
    <LeftoverTempsNotice />
  </>
);

/** Under each variable's key: where the code reads it. */
const usageSlot = (name: string) => <UsageLink name={name} />;

/** The empty state until a folder is chosen, then the main layout; dialog and toasts on both. */
export function App() {
  // Only whether a folder is chosen: App is drawn again when that changes and
  // at no other change of the state; each part below reads its own fields.
  const hasFolder = usePageSelector((state) => state.rootPath !== null);
  return (
    <>
      {hasFolder ? (
        <UsageSlotContext.Provider value={usageSlot}>
          <MainLayout sidebar={<ProjectTree marks={FILE_MARKS} />} headerActions={<SearchButton />}>
            <EditorCard
              title={<MainTitle />}
              table={<VariableTable />}
              readAs={<ReadAsSelect />}
              history={<HistoryButton />}
              banners={EDITOR_BANNERS}
              comparison={<ExampleComparison />}
              compareTab={<CompareTab />}
              environmentTab={<EnvironmentTab />}
              problemsTab={<ProblemsTab />}
            />
          </MainLayout>
        </UsageSlotContext.Provider>
      ) : (
        <EmptyState />
      )}
      <LazySettingsDialog />
      <Shortcuts />
      <LazySearchDialog />
      <LazyQuestionDialog />
      <LeaveGuard />
      <Toaster />
    </>
  );
}
