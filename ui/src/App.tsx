import { Toaster } from "@/components/ui/toaster";
import { EditorCard } from "@/features/editor/EditorCard";
import { EnvFilesCard } from "@/features/envFiles/EnvFilesCard";
import { EmptyState } from "@/features/layout/EmptyState";
import { MainLayout } from "@/features/layout/MainLayout";
import { MainTitle } from "@/features/layout/MainTitle";
import { ProjectSidebar } from "@/features/projects/ProjectSidebar";
import { SettingsDialog } from "@/features/settings/SettingsDialog";
import { VariableTable } from "@/features/variables/VariableTable";
import { usePageState } from "@/state/AppStateProvider";

// Made once: App is drawn again at every change of the page state (it reads
// rootPath), and handing React the very same elements lets it skip these
// subtrees; each part that reads the state redraws itself.
const EMPTY = <EmptyState />;
const MAIN = (
  <MainLayout sidebar={<ProjectSidebar />}>
    <MainTitle />
    <EnvFilesCard />
    <EditorCard table={<VariableTable />} />
  </MainLayout>
);
const OVERLAYS = (
  <>
    <SettingsDialog />
    <Toaster />
  </>
);

/** The empty state until a folder is chosen, then the main layout; dialog and toasts on both. */
export function App() {
  const { rootPath } = usePageState();
  return (
    <>
      {rootPath === null ? EMPTY : MAIN}
      {OVERLAYS}
    </>
  );
}
