import { Toaster } from "@/components/ui/toaster";
import { EditorCard } from "@/features/editor/EditorCard";
import { EnvFilesCard } from "@/features/envFiles/EnvFilesCard";
import { LeaveGuard } from "@/features/guard/LeaveGuard";
import { LazyQuestionDialog } from "@/features/guard/LazyQuestionDialog";
import { EmptyState } from "@/features/layout/EmptyState";
import { MainLayout } from "@/features/layout/MainLayout";
import { MainTitle } from "@/features/layout/MainTitle";
import { ProjectSidebar } from "@/features/projects/ProjectSidebar";
import { LazySearchDialog } from "@/features/search/LazySearchDialog";
import { LazySettingsDialog } from "@/features/settings/LazySettingsDialog";
import { VariableTable } from "@/features/variables/VariableTable";
import { usePageSelector } from "@/state/AppStateProvider";

/** The empty state until a folder is chosen, then the main layout; dialog and toasts on both. */
export function App() {
  // Only whether a folder is chosen: App is drawn again when that changes and
  // at no other change of the state; each part below reads its own fields.
  const hasFolder = usePageSelector((state) => state.rootPath !== null);
  return (
    <>
      {hasFolder ? (
        <MainLayout sidebar={<ProjectSidebar />}>
          <MainTitle />
          <EnvFilesCard />
          <EditorCard table={<VariableTable />} />
        </MainLayout>
      ) : (
        <EmptyState />
      )}
      <LazySettingsDialog />
      <LazySearchDialog />
      <LazyQuestionDialog />
      <LeaveGuard />
      <Toaster />
    </>
  );
}
