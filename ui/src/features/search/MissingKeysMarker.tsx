import { useTranslation } from "react-i18next";
import { useSearchIndex } from "@/state/AppStateProvider";

/**
 * Beside a file in the list: how many keys of its example it lacks, once
 * the background reading has read both; nothing when it lacks none.
 */
export function MissingKeysMarker({ path }: { path: string }) {
  const { t } = useTranslation();
  const [keeper] = useSearchIndex();
  const missing = keeper.index.missingKeys(path);
  if (!missing || missing.keys.length === 0) return null;
  const title = t("fileMissingKeysTitle", { file: missing.example.fileName, keys: missing.keys.join(", ") });
  return (
    <span title={title} className="shrink-0 rounded-full bg-warning/15 px-1.5 text-xs text-warning">
      {t("fileMissingKeys", { count: missing.keys.length })}
    </span>
  );
}
