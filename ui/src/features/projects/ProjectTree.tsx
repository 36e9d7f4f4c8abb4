import { useState, type KeyboardEvent, type ReactNode } from "react";
import { ChevronRight, TriangleAlert } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Badge } from "@/components/ui/badge";
import { cn } from "@/components/ui/cn";
import { focusRing } from "@/components/ui/focus";
import { SectionHeading } from "@/components/ui/section-heading";
import type { EnvFileRef, ProjectGroup } from "@/lib/types";
import { formatModifiedAt, formatSize } from "@/lib/fileFormat";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";
import type { ProblemCount } from "@/state/reducer";
import { isDirty } from "@/state/selectors";

/**
 * What other parts of the page mark on each file (git's view of it, the
 * keys it lacks), before and after its count of problems; the page composes
 * them in.
 */
export type FileMarks = { before?: (file: EnvFileRef) => ReactNode; after?: (file: EnvFileRef) => ReactNode };

/** One visible line of the tree: a project, or a file of an open project. */
type Item = { id: string; group: ProjectGroup; file: EnvFileRef | null };

const groupItemId = (group: ProjectGroup) => `project:${group.id}`;
const fileItemId = (file: EnvFileRef) => `file:${file.id}`;

/** The lines shown: each project, and beneath each open one its files. */
function visibleItems(groups: ProjectGroup[], open: ReadonlySet<string>): Item[] {
  const items: Item[] = [];
  for (const group of groups) {
    items.push({ id: groupItemId(group), group, file: null });
    if (open.has(group.id)) for (const file of group.envFiles) items.push({ id: fileItemId(file), group, file });
  }
  return items;
}

/**
 * The left pane: the projects found, each opening to its env files, as one
 * tree that takes one Tab stop. Up and Down move, Right opens a project (or
 * goes to its first file), Left closes it (or goes from a file to its
 * project), Home and End go to the ends, Enter or Space opens the item.
 */
export function ProjectTree({ marks = {} }: { marks?: FileMarks }) {
  const { t } = useTranslation();
  const groups = usePageSelector((state) => state.groups);
  const selectedGroupId = usePageSelector((state) => state.selectedGroupId);
  // Known of the open file only: its read says whether this user may write it.
  const openReadOnly = usePageSelector((state) => state.document?.readOnly === true);
  const openFileId = usePageSelector((state) => state.selectedFile?.id ?? null);
  const scanning = usePageSelector((state) => state.scanState === "scanning");
  const dirty = usePageSelector(isDirty);
  const problemCounts = usePageSelector((state) => state.problemCounts);
  const { selectGroup, openEnvFile } = useHandlers();

  // The selected project opens by itself; the others as the user opens them.
  const [open, setOpen] = useState<ReadonlySet<string>>(() => new Set(selectedGroupId ? [selectedGroupId] : []));
  const [openedFor, setOpenedFor] = useState(selectedGroupId);
  if (openedFor !== selectedGroupId) {
    setOpenedFor(selectedGroupId);
    if (selectedGroupId !== null && !open.has(selectedGroupId)) setOpen(new Set(open).add(selectedGroupId));
  }
  const toggle = (groupId: string, to: boolean) =>
    setOpen((previous) => {
      if (previous.has(groupId) === to) return previous;
      const next = new Set(previous);
      if (to) next.add(groupId);
      else next.delete(groupId);
      return next;
    });

  const items = visibleItems(groups, open);
  // The item that holds the tree's one Tab stop: the one last moved to, else
  // the open file, else the selected project, else the first.
  const [current, setCurrent] = useState<string | null>(null);
  const fallback =
    items.find((item) => item.file !== null && item.file.id === openFileId) ??
    items.find((item) => item.file === null && item.group.id === selectedGroupId) ??
    items[0];
  const currentId = items.some((item) => item.id === current) ? current : (fallback?.id ?? null);
  const moveTo = (tree: HTMLElement, item: Item | undefined) => {
    if (!item) return;
    setCurrent(item.id);
    for (const element of tree.querySelectorAll<HTMLElement>("[data-item-id]")) {
      if (element.dataset.itemId === item.id) element.focus();
    }
  };

  const activate = (item: Item) => {
    setCurrent(item.id);
    if (item.file) void openEnvFile(item.file);
    else {
      toggle(item.group.id, true);
      if (item.group.id !== selectedGroupId) void selectGroup(item.group);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const at = items.findIndex((item) => item.id === currentId);
    const item = items[at];
    if (!item) return;
    const expanded = item.file === null && open.has(item.group.id);
    switch (event.key) {
      case "ArrowDown":
        moveTo(event.currentTarget, items[at + 1]);
        break;
      case "ArrowUp":
        moveTo(event.currentTarget, items[at - 1]);
        break;
      case "Home":
        moveTo(event.currentTarget, items[0]);
        break;
      case "End":
        moveTo(event.currentTarget, items[items.length - 1]);
        break;
      case "ArrowRight":
        if (item.file !== null) return;
        if (!expanded) toggle(item.group.id, true);
        else if (item.group.envFiles.length > 0) moveTo(event.currentTarget, items[at + 1]);
        break;
      case "ArrowLeft":
        if (item.file !== null) moveTo(event.currentTarget, items.find((candidate) => candidate.id === groupItemId(item.group)));
        else toggle(item.group.id, false);
        break;
      case "Enter":
      case " ":
        activate(item);
        break;
      default:
        return;
    }
    event.preventDefault();
  };

  return (
    <aside
      aria-label={t("projects")}
      className="flex w-56 shrink-0 flex-col overflow-hidden border-r border-border lg:w-72"
    >
      <div className="flex items-center justify-between gap-2 px-4 pt-3 pb-2">
        <SectionHeading>{t("projects")}</SectionHeading>
        <span className="flex items-center gap-2">
          {scanning && <Badge variant="secondary">{t("scanning")}</Badge>}
          <Badge variant="secondary">{groups.length}</Badge>
        </span>
      </div>
      <div
        role="tree"
        aria-label={t("projects")}
        onKeyDown={onKeyDown}
        className="min-h-0 flex-1 overflow-x-hidden overflow-y-auto px-2 pb-3"
      >
        {items.map((item, index) => {
          const common = {
            "data-item-id": item.id,
            role: "treeitem",
            tabIndex: item.id === currentId ? 0 : -1,
            onClick: () => activate(item),
            onFocus: () => setCurrent(item.id),
            className: cn(
              "flex w-full cursor-pointer items-start gap-1 rounded-md px-2 py-1.5 text-left text-sm hover:bg-muted/60",
              focusRing,
            ),
          };
          if (item.file === null) {
            const { group } = item;
            const isOpen = open.has(group.id);
            const selected = group.id === selectedGroupId;
            return (
              <div
                key={item.id}
                {...common}
                aria-level={1}
                aria-setsize={groups.length}
                aria-posinset={groups.indexOf(group) + 1}
                aria-expanded={group.envFiles.length > 0 ? isOpen : undefined}
                aria-selected={false}
                aria-current={selected ? "true" : undefined}
                title={group.rootPath}
                className={cn(common.className, index > 0 && "mt-1", selected && "font-semibold")}
              >
                <ChevronRight
                  aria-hidden="true"
                  className={cn("mt-0.5 size-4 shrink-0 text-muted-foreground transition-transform", isOpen && "rotate-90")}
                  onClick={(event) => {
                    // The arrow only opens or closes; the row opens the project.
                    event.stopPropagation();
                    toggle(group.id, !isOpen);
                  }}
                />
                <span className="min-w-0 flex-1 [overflow-wrap:anywhere]">{group.name}</span>
                <span className="shrink-0 text-xs font-normal text-muted-foreground">{group.envFiles.length}</span>
              </div>
            );
          }
          const { file } = item;
          const selected = file.id === openFileId;
          const unsaved = selected && dirty ? t("unsavedChanges") : null;
          return (
            <div
              key={item.id}
              {...common}
              aria-level={2}
              aria-setsize={item.group.envFiles.length}
              aria-posinset={item.group.envFiles.indexOf(file) + 1}
              aria-selected={selected}
              aria-current={selected ? "true" : undefined}
              title={file.absolutePath}
              className={cn(common.className, "flex-col gap-0.5 pl-7", selected && "bg-selected-file hover:bg-selected-file")}
            >
              <span className="flex w-full items-baseline justify-between gap-2">
                <span className="flex min-w-0 flex-wrap items-center gap-1.5">
                  <span className="min-w-0 font-medium break-all">{file.fileName}</span>
                  {unsaved !== null && (
                    <span role="img" aria-label={unsaved} title={unsaved} className="size-2 shrink-0 rounded-full bg-save" />
                  )}
                  {selected && openReadOnly && (
                    <span className="shrink-0 rounded border border-border px-1 text-xs text-muted-foreground">{t("readOnlyMark")}</span>
                  )}
                  {marks.before?.(file)}
                  <ProblemMarker counted={problemCounts[file.absolutePath]} />
                  {marks.after?.(file)}
                </span>
                <FileSize size={file.size} />
              </span>
              <FileTime modifiedAt={file.modifiedAt} />
            </div>
          );
        })}
      </div>
    </aside>
  );
}

function FileSize({ size }: { size: number }) {
  const { i18n } = useTranslation();
  return <span className="shrink-0 text-xs text-muted-foreground">{formatSize(size, i18n.language)}</span>;
}

function FileTime({ modifiedAt }: { modifiedAt: number }) {
  const { i18n } = useTranslation();
  return <span className="text-xs text-muted-foreground">{formatModifiedAt(modifiedAt, i18n.language)}</span>;
}

/**
 * The count of a checked file's errors, warnings and secrets, in the colour
 * of the worst (an error red, else amber); nothing when it has none or was
 * not checked.
 */
function ProblemMarker({ counted }: { counted: ProblemCount | undefined }) {
  const { t } = useTranslation();
  if (!counted || counted.count === 0) return null;
  const { count, worst } = counted;
  const label = t("fileProblems", { count });
  return (
    <span
      role="img"
      aria-label={label}
      title={label}
      data-worst={worst ?? undefined}
      className={cn(
        "inline-flex shrink-0 items-center gap-0.5 rounded-full px-1.5 text-xs",
        worst === "error" ? "bg-destructive/20 text-destructive" : "bg-warning/15 text-warning",
      )}
    >
      <TriangleAlert aria-hidden="true" className="size-3" />
      {count}
    </span>
  );
}
