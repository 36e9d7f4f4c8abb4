import { useLayoutEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { Textarea } from "@/components/ui/textarea";
import { useHandlers, usePageState } from "@/state/AppStateProvider";

/** The raw tab: the whole file as text; every change is parsed back at once. */
export function RawEditor() {
  const { t } = useTranslation();
  const { rawText } = usePageState();
  const { applyRawText } = useHandlers();
  const area = useRef<HTMLTextAreaElement>(null);
  const typed = useRef<string | null>(null);

  // The field owns its text while the user types: a controlled text area has
  // the whole file written back into the element (value and default value) at
  // every keystroke. Only a change made elsewhere is copied in; the text the
  // user just typed comes back as the very same string, so that check costs
  // nothing on a long file.
  useLayoutEffect(() => {
    const element = area.current;
    if (element && rawText !== typed.current && element.value !== rawText) element.value = rawText;
  }, [rawText]);

  return (
    <Textarea
      ref={area}
      aria-label={t("raw")}
      defaultValue={rawText}
      spellCheck={false}
      autoComplete="off"
      autoCapitalize="off"
      className="min-h-[360px] font-mono text-xs"
      onChange={(event) => {
        typed.current = event.target.value;
        applyRawText(typed.current);
      }}
    />
  );
}
