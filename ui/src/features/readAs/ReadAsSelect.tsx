import { useEffect, useId } from "react";
import { useTranslation } from "react-i18next";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { detectLoader, detectLoaderInFolders } from "@/lib/projectLoader";
import { isLoaderId, LOADERS } from "@/lib/reading/reading";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";
import { loaderOfFolder, selectedGroup } from "@/state/selectors";

/**
 * "Read as": which program's reading of env files the table, the diff and the
 * comparisons show for the selected project, with the project file the
 * default was guessed from (while the reading shown is that one).
 */
export function ReadAsSelect() {
  const { t } = useTranslation();
  const labelId = useId();
  const group = usePageSelector(selectedGroup);
  const loader = usePageSelector((state) => (group ? loaderOfFolder(state, group.rootPath) : null));
  const manifests = usePageSelector((state) => (group ? state.environment.manifests[group.rootPath] : undefined));
  const { chooseLoader, loadProjectFiles } = useHandlers();
  // The manifests of the project and the folders above it give the default of a package of a monorepo.
  const folder = group?.rootPath;
  useEffect(() => {
    if (folder !== undefined) void loadProjectFiles(folder);
  }, [folder, loadProjectFiles]);
  if (!group || loader === null) return null;
  const detected = (manifests && detectLoaderInFolders(manifests, group.rootPath)) || detectLoader(group.projectFiles);
  return (
    <div className="flex flex-wrap items-center gap-x-2 gap-y-1 text-sm">
      <span id={labelId} className="text-muted-foreground">
        {t("readAs")}
      </span>
      <Select value={loader} onValueChange={(value) => isLoaderId(value) && chooseLoader(group.rootPath, value)}>
        <SelectTrigger aria-labelledby={labelId} className="h-8 w-auto min-w-44">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {LOADERS.map(({ id, label }) => (
            <SelectItem key={id} value={id}>
              {label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
      {detected?.loader === loader && <span className="text-xs text-muted-foreground">{t("detectedFrom", { file: detected.file })}</span>}
    </div>
  );
}
