import { memo, useMemo, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "@/components/ui/badge";
import { Button } from "@/components/ui/button";
import { cn } from "@/components/ui/cn";
import { focusRing } from "@/components/ui/focus";
import { CommandError } from "@/lib/client";
import { failureSentence } from "@/lib/failures";
import { maskValue } from "@/lib/mask";
import { failedFiles, search, type FileResult, type SearchHit } from "@/lib/search/search";
import type { EnvFileRef } from "@/lib/types";
import type { ChangeAsked } from "@/features/search/ChangeEverywhere";
import { useHandlers, usePageSelector, useSearchIndex } from "@/state/AppStateProvider";

/**
 * Hits drawn per query at most: the results of a keystroke must be on screen
 * by the next frame, and each row costs its share (bench/searchtyping, 2,000
 * files: 200 rows took 44 ms to the frame, 50 rows 13 ms). A query that
 * matches more says so and asks for more letters.
 */
export const SHOWN_HITS = 50;

type Props = {
  text: string;
  onChange: (asked: ChangeAsked) => void;
  /** Up from the first result: back to the field. */
  onLeaveTop: () => void;
};

/** The hits for `text`, grouped by project and file, with the reading's progress and the files that could not be read. */
export function SearchResultsList({ text, onChange, onLeaveTop }: Props) {
  const { t } = useTranslation();
  const [keeper, version] = useSearchIndex();
  const masked = usePageSelector((state) => state.maskValues);
  // Drawn again at each change of the index (version) as well as of the text.
  const results = useMemo(() => search(keeper.index, text, SHOWN_HITS), [keeper, text, version]); // eslint-disable-line react-hooks/exhaustive-deps
  const failed = useMemo(() => failedFiles(keeper.index), [keeper, version]); // eslint-disable-line react-hooks/exhaustive-deps
  const progress = useMemo(() => keeper.progress(), [keeper, version]); // eslint-disable-line react-hooks/exhaustive-deps

  // Up and down move between the results' buttons to open; Enter or Space opens.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    const hits = [...event.currentTarget.querySelectorAll<HTMLButtonElement>("[data-hit]")];
    const at = hits.indexOf(document.activeElement as HTMLButtonElement);
    if (at === -1) return;
    event.preventDefault();
    if (event.key === "ArrowUp" && at === 0) onLeaveTop();
    else hits[event.key === "ArrowDown" ? Math.min(at + 1, hits.length - 1) : at - 1]?.focus();
  };

  return (
    <div className="flex h-full flex-col gap-3">
      <div role="status" className="text-sm text-muted-foreground empty:hidden">
        {progress.pending > 0 && t("searchReading", { done: progress.total - progress.pending, count: progress.total })}
        {text !== "" && results.projects.length === 0 && progress.pending === 0 && t("searchNoMatches", { text })}
        {results.more && t("searchMore", { count: SHOWN_HITS })}
      </div>
      <div
        role="region"
        aria-label={t("searchResults")}
        className="min-h-0 flex-1 overflow-y-auto pr-1"
        onKeyDown={onKeyDown}
      >
        {results.projects.map((project) => (
          <section key={project.id} aria-label={project.name} className="mb-4">
            <h3 className="text-sm font-semibold" title={project.rootPath}>
              {project.name}
            </h3>
            {project.files.map((file) => (
              <FileHits key={file.file.absolutePath} result={file} masked={masked} onChange={onChange} />
            ))}
          </section>
        ))}
      </div>
      {failed.length > 0 && (
        <details className="text-sm">
          <summary className="cursor-pointer text-destructive">{t("searchUnreadable", { count: failed.length })}</summary>
          <ul className="mt-1 flex flex-col gap-1 text-xs text-muted-foreground">
            {failed.map(({ file, error, notReadWithOthers }) => (
              <li key={file.absolutePath} className="break-all">
                {notReadWithOthers
                  ? t("fileNotReadWithOthers", { file: file.absolutePath })
                  : failureSentence(new CommandError("read_env_files", error), "read", file.absolutePath, t)}
              </li>
            ))}
          </ul>
        </details>
      )}
    </div>
  );
}

function FileHits({ result, masked, onChange }: { result: FileResult; masked: boolean; onChange: (asked: ChangeAsked) => void }) {
  return (
    <div className="mt-2 rounded-md border border-border p-2">
      <p className="mb-1 text-xs text-muted-foreground break-all" title={result.file.absolutePath}>
        {result.file.fileName}
      </p>
      <ul className="flex flex-col gap-1">
        {result.hits.map((hit) => (
          <HitRow key={hit.line} file={result.file} hit={hit} masked={masked} onChange={onChange} />
        ))}
      </ul>
    </div>
  );
}

type HitRowProps = {
  file: EnvFileRef;
  hit: SearchHit;
  masked: boolean;
  onChange: (asked: ChangeAsked) => void;
};

/** The same result as drawn before: each keystroke's search makes new records, mostly of the same hits. */
function sameHit(before: HitRowProps, after: HitRowProps): boolean {
  const [a, b] = [before.hit, after.hit];
  return (
    before.file === after.file &&
    before.masked === after.masked &&
    before.onChange === after.onChange &&
    a.key === b.key &&
    a.line === b.line &&
    a.value === b.value &&
    a.keyMatches === b.keyMatches &&
    a.valueMatches === b.valueMatches &&
    a.missingIn.length === b.missingIn.length &&
    a.missingIn.every((lacking, i) => lacking === b.missingIn[i])
  );
}

const HitRow = memo(function HitRow({ file, hit, masked, onChange }: HitRowProps) {
  const { t } = useTranslation();
  const { openSearchHit } = useHandlers();
  const asked = { key: hit.key, firstPath: file.absolutePath };
  return (
    <li className="flex flex-wrap items-center gap-x-2 gap-y-1">
      <button
        type="button"
        data-hit=""
        className={cn(
          "grid min-w-0 flex-1 cursor-pointer grid-cols-[minmax(8rem,max-content)_1fr_auto] items-baseline gap-3 rounded-sm px-2 py-1 text-left text-sm hover:bg-accent",
          focusRing,
        )}
        onClick={() => void openSearchHit(file, hit.key)}
      >
        <span className={cn("font-mono break-all", hit.keyMatches && "font-semibold")}>{hit.key}</span>
        <span className="min-w-0 truncate font-mono text-muted-foreground">
          {masked && hit.valueMatches ? <em>{t("valueMatches")}</em> : maskValue(hit.value, masked)}
        </span>
        <span className="text-xs text-muted-foreground">{t("lineNumber", { line: hit.line + 1 })}</span>
      </button>
      {hit.missingIn.map((lacking) => (
        <Badge key={lacking.absolutePath} variant="caution" title={lacking.absolutePath}>
          {t("missingIn", { file: lacking.fileName })}
        </Badge>
      ))}
      <Button variant="ghost" size="sm" onClick={() => onChange({ ...asked, kind: "value" })}>
        {t("changeValue")}
      </Button>
      <Button variant="ghost" size="sm" onClick={() => onChange({ ...asked, kind: "rename" })}>
        {t("renameKeyEverywhere")}
      </Button>
    </li>
  );
}, sameHit);
