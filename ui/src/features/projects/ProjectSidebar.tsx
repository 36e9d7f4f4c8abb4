import { useTranslation } from "react-i18next";
import { Badge } from "@/components/ui/badge";
import { ListItemButton } from "@/components/ui/list-item-button";
import { SectionHeading } from "@/components/ui/section-heading";
import type { ProjectGroup } from "@/lib/types";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";

export function ProjectSidebar() {
  const { t } = useTranslation();
  const groups = usePageSelector((state) => state.groups);
  const selectedGroupId = usePageSelector((state) => state.selectedGroupId);
  const { selectGroup } = useHandlers();
  return (
    <aside
      aria-label={t("projects")}
      className="w-72 shrink-0 overflow-x-hidden overflow-y-auto border-r border-border p-4"
    >
      <div className="flex items-center justify-between gap-2">
        <SectionHeading>{t("projects")}</SectionHeading>
        <Badge variant="secondary">{groups.length}</Badge>
      </div>
      <ProjectList groups={groups} selectedGroupId={selectedGroupId} onSelect={selectGroup} />
    </aside>
  );
}

type ProjectListProps = {
  groups: ProjectGroup[];
  selectedGroupId: string | null;
  onSelect: (group: ProjectGroup) => unknown;
};

function ProjectList({ groups, selectedGroupId, onSelect }: ProjectListProps) {
  return (
    <ul className="mt-4 flex flex-col gap-2">
      {groups.map((group) => {
        const selected = group.id === selectedGroupId;
        return (
          <li key={group.id}>
            <ListItemButton
              selected={selected}
              selectedClassName="bg-muted"
              onClick={() => void onSelect(group)}
              title={group.rootPath}
              className="flex items-center justify-between gap-3 text-sm"
            >
              <span className="min-w-0 break-words">{group.name}</span>
              <span className="shrink-0 text-xs text-muted-foreground">{group.envFiles.length}</span>
            </ListItemButton>
          </li>
        );
      })}
    </ul>
  );
}
