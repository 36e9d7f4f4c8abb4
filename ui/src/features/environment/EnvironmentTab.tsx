import { useEffect, useId, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { CONVENTIONS, isConventionId } from "@/lib/environments/conventions";
import type { EnvironmentRow } from "@/lib/environments/environment";
import { maskValue } from "@/lib/mask";
import type { ProjectGroup } from "@/lib/types";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";
import { conventionOf, detectionOf, environmentOf, modeOfProject, modesOfProject } from "@/state/environment";
import { loaderOfFolder, selectedGroup } from "@/state/selectors";

/**
 * What the program sees: the project's env files as its convention loads
 * them in one mode (or, for Compose, one service), a row per key with the
 * value that wins, where it comes from and what it overrides.
 */
export function EnvironmentTab() {
  const group = usePageSelector(selectedGroup);
  if (!group) return null;
  return <ProjectEnvironmentView group={group} />;
}

function ProjectEnvironmentView({ group }: { group: ProjectGroup }) {
  const { t } = useTranslation();
  const modeLabel = useId();
  const loadedByLabel = useId();
  const { loadProjectFiles, chooseConvention, chooseMode, openSearchHit } = useHandlers();
  const slice = usePageSelector((state) => state.environment);
  const loader = usePageSelector((state) => loaderOfFolder(state, group.rootPath));
  const openPath = usePageSelector((state) => state.selectedFile?.absolutePath ?? null);
  const document = usePageSelector((state) => state.document);
  const read = usePageSelector((state) => state.compareFiles);
  const masked = usePageSelector((state) => state.maskValues);
  useEffect(() => void loadProjectFiles(group.rootPath), [group.rootPath, loadProjectFiles]);

  const convention = conventionOf(slice, group.rootPath);
  const detection = detectionOf(slice, group.rootPath);
  const modes = useMemo(() => modesOfProject(slice, group), [slice, group]);
  const mode = modeOfProject(slice, group);
  const environment = useMemo(() => {
    if (mode === null) return null;
    const linesOf = (path: string) => (path === openPath && document ? document.lines : (read[path] ?? null));
    return environmentOf(slice, group, mode, loader, linesOf);
  }, [slice, group, mode, loader, openPath, document, read]);
  const fileByName = (name: string) => group.envFiles.find((file) => file.fileName === name);

  return (
    <div className="space-y-3">
      {detection?.unreadable && (
        <p role="alert" className="rounded-md border border-destructive/40 bg-destructive/10 px-3 py-2 text-sm text-destructive">
          {t("environmentUnreadable", { file: detection.unreadable.file, reason: detection.unreadable.reason })}
        </p>
      )}
      <div className="flex flex-wrap items-center gap-x-4 gap-y-2 text-sm">
        <span className="flex items-center gap-2">
          <span id={loadedByLabel} className="text-muted-foreground">
            {t("loadedBy")}
          </span>
          <Select value={convention.id} onValueChange={(value) => isConventionId(value) && chooseConvention(group.rootPath, value)}>
            <SelectTrigger aria-labelledby={loadedByLabel} className="h-8 w-auto min-w-40">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {CONVENTIONS.map(({ id, label }) => (
                <SelectItem key={id} value={id}>
                  {id === "one-file" ? t("oneFile") : label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </span>
        {detection?.file && detection.convention === convention.id && (
          <span className="text-xs text-muted-foreground">{t("detectedFrom", { file: detection.file })}</span>
        )}
        {mode !== null && (
          <span className="flex items-center gap-2">
            <span id={modeLabel} className="text-muted-foreground">
              {t("environmentMode")}
            </span>
            <Select value={mode} onValueChange={(value) => chooseMode(group.rootPath, value)}>
              <SelectTrigger aria-labelledby={modeLabel} className="h-8 w-auto min-w-32">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {modes.map((name) => (
                  <SelectItem key={name} value={name}>
                    {name}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </span>
        )}
      </div>
      {environment && (
        <>
          <p className="text-sm">
            {t("environmentLoads", {
              convention: convention.id === "one-file" ? t("oneFile") : convention.label,
              files: environment.files.join(", "),
            })}
          </p>
          <div className="overflow-x-auto rounded-md border border-border">
            <table className="w-full border-collapse text-sm">
              <caption className="sr-only">{t("environmentCaption", { project: group.name, mode })}</caption>
              <thead>
                <tr className="border-b border-border bg-muted/50 text-left">
                  <th scope="col" className="px-3 py-2 font-medium text-muted-foreground">
                    {t("keyLabel")}
                  </th>
                  <th scope="col" className="px-3 py-2 font-medium text-muted-foreground">
                    {t("environmentValue")}
                  </th>
                  <th scope="col" className="px-3 py-2 font-medium text-muted-foreground">
                    {t("environmentSource")}
                  </th>
                </tr>
              </thead>
              <tbody>
                {environment.rows.map((row) => (
                  <Row key={row.key} row={row} masked={masked} open={(name) => {
                    const file = fileByName(name);
                    if (file) void openSearchHit(file, row.key);
                  }} />
                ))}
              </tbody>
            </table>
          </div>
          <p className="text-xs text-muted-foreground">{t("environmentStartWins")}</p>
        </>
      )}
    </div>
  );
}

function Row({ row, masked, open }: { row: EnvironmentRow; masked: boolean; open: (file: string) => void }) {
  const { t } = useTranslation();
  return (
    <tr className="border-b border-border align-top last:border-b-0" data-testid="environment-row">
      <th scope="row" className="px-3 py-1.5 text-left font-mono text-xs font-normal break-all">
        {row.key}
      </th>
      <td className="px-3 py-1.5 font-mono text-xs break-all">
        {maskValue(row.value, masked)}
        {row.outside.length > 0 && (
          <span className="block font-sans text-muted-foreground">{t("readsAsOutside", { names: row.outside.join(", ") })}</span>
        )}
      </td>
      <td className="px-3 py-1.5 text-xs">
        <button type="button" className="underline-offset-2 hover:underline" onClick={() => open(row.from.file)}>
          {t("environmentFrom", { file: row.from.file })}
        </button>{" "}
        <span className="text-muted-foreground">{t("environmentLine", { line: row.from.line + 1 })}</span>
        {row.overrides.map((origin) => (
          <span key={origin.file} className="block text-muted-foreground">
            {t("environmentOverrides", { file: origin.file })} <span className="font-mono">{maskValue(origin.value, masked)}</span>
          </span>
        ))}
      </td>
    </tr>
  );
}
