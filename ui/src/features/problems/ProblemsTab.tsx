import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { CircleX, KeyRound, Paintbrush, TriangleAlert } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import type { FileProblem, FixId, Severity } from "@/lib/checks/checks";
import { FIX_NAMES, problemSentence } from "@/lib/checks/problemText";
import { useOpenProblems } from "@/state/useOpenProblems";
import { useHandlers, usePageDispatch, usePageSelector } from "@/state/AppStateProvider";
import type { LastFix } from "@/state/reducer";

const ICONS: Record<Severity, typeof CircleX> = {
  error: CircleX,
  warning: TriangleAlert,
  secret: KeyRound,
  style: Paintbrush,
};
const TONES: Record<Severity, string> = {
  error: "text-destructive",
  warning: "text-warning",
  secret: "text-destructive",
  style: "text-muted-foreground",
};

/**
 * The open file's problems, one entry each: errors first, then warnings and
 * secrets, style folded away at the end. An entry shows its line in the raw
 * tab; a fix is one edit of the file, which "Undo" (or Ctrl+Z here) takes back.
 */
export function ProblemsTab() {
  const { t, i18n } = useTranslation();
  const problems = useOpenProblems();
  const dispatch = usePageDispatch();
  const { fixProblem, undoFix } = useHandlers();
  const masked = usePageSelector((state) => state.maskValues);
  const lastFix = usePageSelector((state) => (state.lastFix && state.document?.lines === state.lastFix.after ? state.lastFix : null));
  const [refused, setRefused] = useState(false);
  // The entry fixed goes from the list: the focus goes to Undo instead of being lost.
  const undoButton = useRef<HTMLButtonElement>(null);
  const fixed = useRef<LastFix | null>(null);
  useEffect(() => {
    if (lastFix && fixed.current !== lastFix) undoButton.current?.focus();
    fixed.current = lastFix;
  }, [lastFix]);

  const main = problems.filter((problem) => problem.severity !== "style");
  const style = problems.filter((problem) => problem.severity === "style");

  function fix(fixId: FixId, problem: FileProblem) {
    setRefused(!fixProblem(fixId, problem));
  }
  const undo = undoFix;
  const onKeyDown = (event: KeyboardEvent) => {
    if (lastFix && (event.ctrlKey || event.metaKey) && !event.shiftKey && event.key.toLowerCase() === "z") {
      event.preventDefault();
      undo();
    }
  };
  const entry = (problem: FileProblem) => (
    <ProblemEntry
      key={`${problem.check}:${problem.line}:${problem.key ?? ""}:${problem.loader ?? ""}:${problem.name ?? ""}`}
      problem={problem}
      text={problemSentence(problem, t, i18n.language, !masked)}
      onShow={() => dispatch({ type: "lineShown", line: problem.line })}
      onFix={problem.fix ? (fixId: FixId) => fix(fixId, problem) : undefined}
    />
  );

  return (
    <div className="flex flex-col gap-3" onKeyDown={onKeyDown}>
      {(lastFix || refused) && (
        <div role="status" className="flex items-center gap-3 text-sm">
          {refused ? t("fixNotMade") : t("problemFixed", { fix: t(FIX_NAMES[lastFix!.fix]) })}
          {lastFix && !refused && (
            <Button ref={undoButton} variant="outline" size="sm" onClick={undo}>
              {t("undoFix")}
            </Button>
          )}
        </div>
      )}
      {problems.length === 0 && <p className="text-sm text-muted-foreground">{t("problemsNone")}</p>}
      {main.length > 0 && <ul className="flex flex-col gap-1">{main.map(entry)}</ul>}
      {style.length > 0 && (
        <details className="rounded-md border border-border px-3 py-2">
          <summary className="cursor-pointer text-sm">{t("styleProblems", { count: style.length })}</summary>
          <div className="mt-2 flex flex-col gap-2">
            <div>
              <Button variant="outline" size="sm" onClick={() => fix("fixAllStyle", style[0]!)}>
                {t("fixAllStyle")}
              </Button>
            </div>
            <ul className="flex flex-col gap-1">{style.map(entry)}</ul>
          </div>
        </details>
      )}
    </div>
  );
}

type ProblemEntryProps = {
  problem: FileProblem;
  text: string;
  onShow: () => void;
  onFix?: (fix: FixId) => void;
};

function ProblemEntry({ problem, text, onShow, onFix }: ProblemEntryProps) {
  const { t } = useTranslation();
  const Icon = ICONS[problem.severity];
  const line = problem.line + 1;
  return (
    <li className="flex items-start gap-2 text-sm">
      <Icon aria-hidden="true" className={`mt-0.5 size-4 shrink-0 ${TONES[problem.severity]}`} />
      <button
        type="button"
        className="min-w-0 flex-1 text-left break-words hover:underline focus-visible:underline"
        title={t("showLine", { line })}
        onClick={onShow}
      >
        {t("problemLine", { line, text })}
      </button>
      {onFix &&
        [problem.fix, ...(problem.moreFixes ?? [])].map(
          (fix) =>
            fix && (
              <Button key={fix} variant="outline" size="sm" className="shrink-0" onClick={() => onFix(fix)}>
                {t(FIX_NAMES[fix])}
              </Button>
            ),
        )}
    </li>
  );
}
