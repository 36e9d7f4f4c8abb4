import { Fragment, useDeferredValue, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { OneLine } from "@/components/ui/one-line";
import { useHandlers, usePageSelector, useSearchIndex } from "@/state/AppStateProvider";
import { compareInEnvironment, groupOfFile, indexedKeys } from "@/state/missingKeys";
import { openExample, openLoader } from "@/state/selectors";

/**
 * How the open file's keys compare with its example file, following the
 * edits as they are made; offers to add the keys the file lacks. A file
 * loaded after others in its project's environment lacks only the keys none
 * of them sets.
 */
export function ExampleComparison() {
  const { t } = useTranslation();
  const example = usePageSelector(openExample);
  // Behind the keystroke that changed the lines: the editor first, then this.
  const document = useDeferredValue(usePageSelector((state) => state.document));
  const { addMissingExampleKeys } = useHandlers();
  const loader = usePageSelector(openLoader);
  const file = usePageSelector((state) => state.selectedFile);
  const group = usePageSelector((state) => (file ? groupOfFile(state.groups, file.absolutePath) : null));
  const slice = usePageSelector((state) => state.environment);
  const [keeper, version] = useSearchIndex();
  const comparison = useMemo(
    () =>
      example && document && file
        ? compareInEnvironment(slice, group, file, document.lines, example.lines, loader, indexedKeys(keeper.index))
        : null,
    // The index changes in place: its version says when.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [example, document, loader, file, group, slice, keeper, version],
  );

  if (!example || !comparison) return null;
  const name = example.file.fileName;
  const { missing, extra } = comparison;
  // A file that adds to others lacks what none of them sets: said so.
  const missingText = comparison.environment.length > 0 ? "missingInEnvironment" : "missingKeys";
  const parts = [
    missing.length > 0 ? { text: t(missingText, { count: missing.length, keys: missing.join(", ") }), tone: "text-warning" } : null,
    extra.length > 0 ? { text: t("notInExample", { example: name, count: extra.length, keys: extra.join(", ") }), tone: "" } : null,
    missing.length === 0 && extra.length === 0 ? { text: t("allKeysMatch", { example: name }), tone: "" } : null,
  ].filter((part) => part !== null);
  // One line in the pane; the whole text in its tooltip and a click away.
  return (
    <section
      aria-labelledby="example-comparison-heading"
      className="mb-1 flex items-center gap-3 rounded-md border border-border bg-background/40 px-3 py-1 text-sm"
    >
      <h3 id="example-comparison-heading" className="max-w-[40%] shrink-0 truncate font-semibold" title={name}>
        {t("comparedWith", { example: name })}
      </h3>
      <OneLine full={parts.map((part) => part.text).join("\n")} className="text-muted-foreground">
        {parts.map((part, index) => (
          <Fragment key={index}>
            {index > 0 && " · "}
            <span className={part.tone}>{part.text}</span>
          </Fragment>
        ))}
      </OneLine>
      {missing.length > 0 && (
        <Button variant="outline" className="h-7 shrink-0 px-3" onClick={addMissingExampleKeys}>
          {t("addMissingKeys")}
        </Button>
      )}
    </section>
  );
}
