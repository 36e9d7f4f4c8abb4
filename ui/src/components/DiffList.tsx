import { useTranslation } from "react-i18next";
import { Badge } from "@/components/ui/badge";
import { maskValue } from "@/lib/mask";
import type { LineChange } from "@/state/selectors";

const BADGES = {
  added: { variant: "secondary", label: "diffAdded" },
  updated: { variant: "secondary", label: "diffUpdated" },
  removed: { variant: "warning", label: "diffRemoved" },
} as const;

export type DiffListProps = {
  changes: LineChange[];
  masked: boolean;
  /** The text differs from the file on disk, whether or not a value does. */
  textChanged: boolean;
};

/**
 * Changes of values, one entry per variable added, changed or removed, the
 * values masked as the page masks them. Used by the Diff tab and wherever
 * two texts of a file are compared (a version of its history).
 */
export function DiffList({ changes, masked, textChanged }: DiffListProps) {
  const { t } = useTranslation();
  if (changes.length === 0) {
    return <p className="text-sm text-muted">{t(textChanged ? "onlyFormattingChanged" : "noChangesYet")}</p>;
  }
  return (
    <ul className="flex flex-col gap-2 text-sm">
      {changes.map((change, index) => {
        const before = maskValue("before" in change ? change.before : "", masked);
        const after = maskValue("after" in change ? change.after : "", masked);
        const detail =
          change.change === "added"
            ? t("added", { after })
            : change.change === "removed"
              ? t("removed", { before })
              : t("updated", { before, after });
        const badge = BADGES[change.change];
        return (
          <li
            key={`${change.key}\u0000${index}`}
            className="flex items-center justify-between gap-3 rounded-md border border-border px-3 py-2"
          >
            <div className="min-w-0">
              <div className="font-semibold break-all">{change.key}</div>
              <div className="text-xs break-all text-muted-foreground">{detail}</div>
            </div>
            <Badge variant={badge.variant}>{t(badge.label)}</Badge>
          </li>
        );
      })}
    </ul>
  );
}
