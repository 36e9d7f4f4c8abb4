import { useDeferredValue, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { compareWithExample } from "@/lib/exampleFile";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";
import { openExample, openLoader } from "@/state/selectors";

/**
 * How the open file's keys compare with its example file, following the
 * edits as they are made; offers to add the keys the file lacks.
 */
export function ExampleComparison() {
  const { t } = useTranslation();
  const example = usePageSelector(openExample);
  // Behind the keystroke that changed the lines: the editor first, then this.
  const document = useDeferredValue(usePageSelector((state) => state.document));
  const { addMissingExampleKeys } = useHandlers();
  const loader = usePageSelector(openLoader);
  const comparison = useMemo(
    () => (example && document ? compareWithExample(document.lines, example.lines, loader) : null),
    [example, document, loader],
  );

  if (!example || !comparison) return null;
  const name = example.file.fileName;
  const { missing, extra } = comparison;
  return (
    <section
      aria-labelledby="example-comparison-heading"
      className="mb-4 rounded-md border border-border bg-background/40 px-3 py-2 text-sm"
    >
      <div className="flex flex-wrap items-center justify-between gap-x-3 gap-y-2">
        <h3 id="example-comparison-heading" className="font-semibold break-all">
          {t("comparedWith", { example: name })}
        </h3>
        {missing.length > 0 && (
          <Button variant="outline" className="h-8 px-3" onClick={addMissingExampleKeys}>
            {t("addMissingKeys")}
          </Button>
        )}
      </div>
      {missing.length > 0 && (
        <p className="mt-1 break-words text-warning">{t("missingKeys", { count: missing.length, keys: missing.join(", ") })}</p>
      )}
      {extra.length > 0 && (
        <p className="mt-1 break-words text-muted-foreground">
          {t("notInExample", { example: name, count: extra.length, keys: extra.join(", ") })}
        </p>
      )}
      {missing.length === 0 && extra.length === 0 && (
        <p className="mt-1 text-muted-foreground">{t("allKeysMatch", { example: name })}</p>
      )}
    </section>
  );
}
