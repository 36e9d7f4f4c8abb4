import { memo, useCallback, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import { Textarea } from "@/components/ui/textarea";
import { useHandlers, usePageSelector } from "@/state/AppStateProvider";

/** The raw tab: the whole file as text; every change is parsed back at once. */
export function RawEditor() {
  const { t } = useTranslation();
  const rawText = usePageSelector((state) => state.rawText);
  const { applyRawText } = useHandlers();
  const area = useRef<HTMLTextAreaElement>(null);
  const typed = useRef<string | null>(null);
  const [initialText] = useState(rawText);

  // The field owns its text while the user types. React writes a text area's
  // value and default value (its whole text content) whenever it updates the
  // element, which on a long file costs more than the keystroke itself; so the
  // element is drawn once with the text it opened with, and only a change made
  // elsewhere is copied in. The text the user just typed comes back as the
  // very same string, so that check costs nothing.
  useLayoutEffect(() => {
    const element = area.current;
    if (element && rawText !== typed.current && element.value !== rawText) element.value = rawText;
  }, [rawText]);

  const onText = useCallback(
    (text: string) => {
      typed.current = text;
      applyRawText(text);
    },
    [applyRawText],
  );
  return <RawArea areaRef={area} label={t("raw")} initialText={initialText} onText={onText} />;
}

type RawAreaProps = {
  areaRef: RefObject<HTMLTextAreaElement | null>;
  label: string;
  initialText: string;
  onText: (text: string) => void;
};

const RawArea = memo(function RawArea({ areaRef, label, initialText, onText }: RawAreaProps) {
  return (
    <Textarea
      ref={areaRef}
      aria-label={label}
      defaultValue={initialText}
      spellCheck={false}
      autoComplete="off"
      autoCapitalize="off"
      className="min-h-[360px] font-mono text-xs"
      onChange={(event) => onText(event.target.value)}
    />
  );
});
