import { useDeferredValue, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { usePageSelector, useSearchIndex } from "@/state/AppStateProvider";
import { missingInProject } from "@/state/environment";
import { compareInEnvironment, groupOfFile, indexedKeys } from "@/state/missingKeys";
import { openExample, openLoader } from "@/state/selectors";

/**
 * Beside a file in the list: how many keys of its example it lacks; nothing
 * when it lacks none. The open file is counted from its edited lines, so the
 * count follows each edit (Add missing keys included); the others once the
 * background reading has read them and their example. A file loaded after
 * others in its project's environment lacks only the keys none of them sets.
 */
export function MissingKeysMarker({ path }: { path: string }) {
  const { t } = useTranslation();
  const open = usePageSelector((state) => state.selectedFile?.absolutePath === path);
  const example = usePageSelector((state) => (open ? openExample(state) : null));
  // Behind the keystroke that changed the lines: the editor first, then this.
  const document = useDeferredValue(usePageSelector((state) => (open ? state.document : null)));
  const loader = usePageSelector(openLoader);
  const group = usePageSelector((state) => groupOfFile(state.groups, path));
  const slice = usePageSelector((state) => state.environment);
  const [keeper, version] = useSearchIndex();
  const missing = useMemo(() => {
    const file = group?.envFiles.find((ref) => ref.absolutePath === path);
    if (!group || !file) return keeper.index.missingKeys(path);
    const keysOf = indexedKeys(keeper.index);
    if (example && document) {
      return { example: example.file, keys: compareInEnvironment(slice, group, file, document.lines, example.lines, loader, keysOf).missing };
    }
    const alone = keeper.index.missingKeys(path);
    if (!alone || alone.keys.length === 0) return alone;
    return { example: alone.example, keys: missingInProject(slice, group, file, alone.keys, keysOf).missing };
  }, [example, document, loader, group, slice, keeper, path, version]); // eslint-disable-line react-hooks/exhaustive-deps
  if (!missing || missing.keys.length === 0) return null;
  const title = t("fileMissingKeysTitle", { file: missing.example.fileName, keys: missing.keys.join(", ") });
  return (
    <span title={title} className="shrink-0 rounded-full bg-warning/15 px-1.5 text-xs text-warning">
      {t("fileMissingKeys", { count: missing.keys.length })}
    </span>
  );
}
