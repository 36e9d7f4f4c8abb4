import { useId, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { useLiveValue } from "@/components/ui/live-value";
import { isValidKey } from "@/lib/keyRule";
import { maskValue } from "@/lib/mask";
import { occurrences } from "@/lib/search/search";
import type { EverywhereResult } from "@/state/handlers";
import { statusLine } from "@/state/status";
import { useHandlers, usePageSelector, useSearchIndex } from "@/state/AppStateProvider";
import { isDirty } from "@/state/selectors";

/** "Change value…" or "Rename key…" asked on one key's result, in the file `firstPath`. */
export interface ChangeAsked {
  kind: "value" | "rename";
  key: string;
  firstPath: string;
}

/**
 * Every file that sets the key, each with a check box (checked: those whose
 * value is the one in the file the change was asked from), the new value or
 * key, and "Apply to {{count}} files"; then what became of each file.
 */
export function ChangeEverywhere({ asked, onBack }: { asked: ChangeAsked; onBack: () => void }) {
  const { t } = useTranslation();
  const [keeper] = useSearchIndex();
  const masked = usePageSelector((state) => state.maskValues);
  const groups = usePageSelector((state) => state.groups);
  const { applyEverywhere } = useHandlers();
  const fieldId = useId();
  // The files as the index read them when the change was asked: the list
  // does not move under the user while later reads come in.
  const [found] = useState(() => occurrences(keeper.index, asked.key));
  const [chosen, setChosen] = useState(() => {
    const first = found.find((occurrence) => occurrence.file.absolutePath === asked.firstPath);
    return new Set(found.filter((occurrence) => occurrence.value === first?.value).map((o) => o.file.absolutePath));
  });
  const [text, setText] = useState(asked.kind === "rename" ? asked.key : "");
  const field = useRef<HTMLInputElement>(null);
  useLiveValue(field, text);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<EverywhereResult | null>(null);
  const projectName = useMemo(() => new Map(groups.map((group) => [group.id, group.name])), [groups]);
  // Said before applying: that file is changed in the editor, not on disk.
  const editedOpen = usePageSelector((state) => (isDirty(state) ? (state.selectedFile?.absolutePath ?? null) : null));

  // A rename's new key: refused outright when no loader would read it or it
  // is the key itself; files that set it already are named before applying.
  const renameNote = useMemo(() => {
    if (asked.kind !== "rename" || text === asked.key) return null;
    if (!isValidKey(text)) return t("keyRefused");
    const clashing = occurrences(keeper.index, text).filter((o) => chosen.has(o.file.absolutePath));
    return clashing.length > 0
      ? clashing.map((o) => t("renameClash", { file: o.file.absolutePath, key: text })).join(" ")
      : null;
  }, [asked, text, chosen, keeper, t]);
  const renameBlocked = asked.kind === "rename" && (text === asked.key || !isValidKey(text));

  if (result) return <Summary result={result} onBack={onBack} />;

  const apply = async () => {
    setBusy(true);
    const paths = found.map((o) => o.file.absolutePath).filter((path) => chosen.has(path));
    const change =
      asked.kind === "value"
        ? { kind: "value" as const, key: asked.key, value: text }
        : { kind: "rename" as const, key: asked.key, newKey: text };
    setResult(await applyEverywhere(change, paths));
    setBusy(false);
  };

  return (
    <form
      className="mt-4 flex min-h-0 flex-1 flex-col gap-3"
      onSubmit={(event) => {
        event.preventDefault();
        if (!busy && chosen.size > 0 && !renameBlocked) void apply();
      }}
    >
      <h3 className="text-base font-semibold">
        {t(asked.kind === "value" ? "changeValueTitle" : "renameKeyTitle", { key: asked.key })}
      </h3>
      <p className="text-sm text-muted-foreground">{t("changeEverywhereDescription")}</p>
      <fieldset className="min-h-0 flex-1 overflow-y-auto rounded-md border border-border p-2">
        <legend className="px-1 text-xs text-muted-foreground">{t("filesSettingKey", { key: asked.key })}</legend>
        <ul className="flex flex-col gap-1">
          {found.map((occurrence) => {
            const path = occurrence.file.absolutePath;
            return (
              <li key={path}>
                <label className="flex cursor-pointer items-baseline gap-3 rounded-sm px-2 py-1 text-sm hover:bg-accent">
                  <input
                    type="checkbox"
                    className="size-4 shrink-0 translate-y-0.5 accent-primary"
                    checked={chosen.has(path)}
                    onChange={(event) => {
                      const next = new Set(chosen);
                      if (event.target.checked) next.add(path);
                      else next.delete(path);
                      setChosen(next);
                    }}
                  />
                  <span className="min-w-0 flex-1 break-all" title={path}>
                    <span className="font-medium">{projectName.get(occurrence.projectId) ?? ""}</span>
                    {" / "}
                    {occurrence.file.fileName}
                  </span>
                  <span className="max-w-[40%] truncate font-mono text-muted-foreground">
                    {maskValue(occurrence.value, masked)}
                  </span>
                  <span className="shrink-0 text-xs text-muted-foreground">
                    {t("lineNumber", { line: occurrence.lines[occurrence.lines.length - 1]! + 1 })}
                  </span>
                </label>
              </li>
            );
          })}
        </ul>
      </fieldset>
      <div className="flex flex-col gap-1">
        <label htmlFor={fieldId} className="text-sm font-medium">
          {t(asked.kind === "value" ? "newValue" : "newKey")}
        </label>
        <Input
          id={fieldId}
          autoFocus
          spellCheck={false}
          autoComplete="off"
          // A new secret is typed as hidden as the values shown.
          type={asked.kind === "value" && masked ? "password" : "text"}
          ref={field}
          onChange={(event) => setText(event.target.value)}
        />
        {editedOpen !== null && chosen.has(editedOpen) && (
          <p className="text-xs text-muted-foreground">{t("openFileEditedNote", { file: editedOpen })}</p>
        )}
        {renameNote && (
          <p role="alert" className="text-xs text-destructive">
            {renameNote}
          </p>
        )}
      </div>
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={onBack} disabled={busy}>
          {t("back")}
        </Button>
        <Button type="submit" disabled={busy || chosen.size === 0 || renameBlocked} aria-busy={busy}>
          {t("applyToFiles", { count: chosen.size })}
        </Button>
      </div>
    </form>
  );
}

/** "Changed {{count}} files." and, for each file not changed, its path and why. */
function Summary({ result, onBack }: { result: EverywhereResult; onBack: () => void }) {
  const { t } = useTranslation();
  if ("refused" in result) {
    return (
      <div className="mt-4 flex flex-col gap-3">
        <p role="alert" className="text-sm text-destructive">
          {t(result.refused === "sameKey" ? "renameSameKey" : "keyRefused")}
        </p>
        <Button variant="outline" className="self-end" onClick={onBack}>
          {t("back")}
        </Button>
      </div>
    );
  }
  return (
    <div className="mt-4 flex min-h-0 flex-1 flex-col gap-3">
      <p role="status" className="text-base font-semibold">
        {t("changedFiles", { count: result.changed })}
      </p>
      {result.left.length > 0 && (
        <ul aria-label={t("filesLeftUnchanged", { count: result.left.length })} className="flex min-h-0 flex-col gap-2 overflow-y-auto text-sm">
          {result.left.map(({ path, reason }) => (
            <li key={path} className="rounded-md border border-border p-2">
              <p className="font-mono text-xs break-all">{path}</p>
              <p className="text-muted-foreground">{statusLine(reason, t)}</p>
            </li>
          ))}
        </ul>
      )}
      <Button variant="outline" className="self-end" onClick={onBack}>
        {t("back")}
      </Button>
    </div>
  );
}
