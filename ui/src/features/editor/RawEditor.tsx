import { useTranslation } from "react-i18next";
import { Textarea } from "@/components/ui/textarea";
import { useHandlers, usePageState } from "@/state/AppStateProvider";

/** The raw tab: the whole file as text; every change is parsed back at once. */
export function RawEditor() {
  const { t } = useTranslation();
  const { rawText } = usePageState();
  const { applyRawText } = useHandlers();
  return (
    <Textarea
      aria-label={t("raw")}
      value={rawText}
      spellCheck={false}
      autoComplete="off"
      autoCapitalize="off"
      className="min-h-[360px] font-mono text-xs"
      onChange={(event) => applyRawText(event.target.value)}
    />
  );
}
