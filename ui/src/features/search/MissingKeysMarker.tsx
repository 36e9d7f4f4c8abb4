import { useDeferredValue, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { compareWithExample } from "@/lib/exampleFile";
import { usePageSelector, useSearchIndex } from "@/state/AppStateProvider";
import { openExample, openLoader } from "@/state/selectors";

/**
 * Beside a file in the list: how many keys of its example it lacks; nothing
 * when it lacks none. The open file is counted from its edited lines, so the
 * count follows each edit (Add missing keys included); the others once the
 * background reading has read them and their example.
 */
export function MissingKeysMarker({ path }: { path: string }) {
  const { t } = useTranslation();
  const [keeper] = useSearchIndex();
  const open = usePageSelector((state) => state.selectedFile?.absolutePath === path);
  const example = usePageSelector((state) => (open ? openExample(state) : null));
  // Behind the keystroke that changed the lines: the editor first, then this.
  const document = useDeferredValue(usePageSelector((state) => (open ? state.document : null)));
  const loader = usePageSelector(openLoader);
  const live = useMemo(
    () => (example && document ? { example: example.file, keys: compareWithExample(document.lines, example.lines, loader).missing } : null),
    [example, document, loader],
  );
  const missing = live ?? keeper.index.missingKeys(path);
  if (!missing || missing.keys.length === 0) return null;
  const title = t("fileMissingKeysTitle", { file: missing.example.fileName, keys: missing.keys.join(", ") });
  return (
    <span title={title} className="shrink-0 rounded-full bg-warning/15 px-1.5 text-xs text-warning">
      {t("fileMissingKeys", { count: missing.keys.length })}
    </span>
  );
}
