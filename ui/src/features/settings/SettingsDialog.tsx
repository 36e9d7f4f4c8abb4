import { useId, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { LabelledSwitch } from "@/components/ui/labelled-switch";
import { currentLanguage, isLanguageCode, languageName, LANGUAGES, switchLanguage } from "@/lib/i18n";
import { VERSIONS_KEPT_RANGE, versionsKeptOf } from "@/state/handlers/settings";
import { useHandlers, usePageDispatch, usePageSelector, useSettingsOpen, useShortcutsOpen } from "@/state/AppStateProvider";

/**
 * The number of versions kept per file: taken when it is a whole number in
 * range, as it is typed; anything else goes back to the count in force when
 * the field is left.
 */
function VersionsKeptField({ id, count, onChosen }: { id: string; count: number; onChosen(count: number): void }) {
  // What is typed while it is typed; otherwise the count in force.
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <Input
      id={id}
      type="number"
      inputMode="numeric"
      min={VERSIONS_KEPT_RANGE.min}
      max={VERSIONS_KEPT_RANGE.max}
      className="w-24"
      value={draft ?? String(count)}
      onChange={(event) => {
        setDraft(event.target.value);
        const chosen = versionsKeptOf(event.target.value);
        if (chosen !== null) onChosen(chosen);
      }}
      onBlur={() => setDraft(null)}
    />
  );
}

const SWITCH_ROW = "justify-between gap-3 rounded-md border border-border px-3 py-2";

/** Language, the two privacy switches, "Forget saved folder" and the way to the keyboard shortcuts. */
export function SettingsDialog() {
  const { t } = useTranslation();
  const [open, setOpen] = useSettingsOpen();
  const [, setShortcutsOpen] = useShortcutsOpen();
  const maskValues = usePageSelector((state) => state.maskValues);
  const keepHistory = usePageSelector((state) => state.keepHistory);
  const versionsKept = usePageSelector((state) => state.versionsKept);
  const dispatch = usePageDispatch();
  const { clearSavedFolder, chooseKeepHistory, chooseVersionsKept } = useHandlers();
  const languageLabelId = useId();
  const versionsId = useId();
  // useTranslation draws the dialog again on every language change.
  const language = currentLanguage();

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent closeLabel={t("close")}>
        <DialogHeader>
          <DialogTitle>{t("settingsTitle")}</DialogTitle>
          <DialogDescription>{t("settingsDescription")}</DialogDescription>
        </DialogHeader>
        <div className="mt-4 flex flex-col gap-5">
          <Section title={t("language")} headingId={languageLabelId}>
            <Select
              value={language}
              onValueChange={(code) => {
                if (isLanguageCode(code)) switchLanguage(code);
              }}
            >
              <SelectTrigger aria-labelledby={languageLabelId}>
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {LANGUAGES.map((code) => (
                  <SelectItem key={code} value={code} lang={code}>
                    {languageName(code)}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            <p className="text-xs text-muted-foreground">{t("languageNote")}</p>
          </Section>
          <Section title={t("privacy")}>
            <LabelledSwitch
              label={t("showValues")}
              checked={!maskValues}
              onCheckedChange={(on) => dispatch({ type: "maskChosen", masked: !on })}
              className={SWITCH_ROW}
            />
            <LabelledSwitch
              label={t("keepHistory")}
              checked={keepHistory}
              onCheckedChange={(on) => chooseKeepHistory(on)}
              className={SWITCH_ROW}
            />
            <div className={`flex items-center ${SWITCH_ROW}`}>
              <label htmlFor={versionsId} className="text-sm">
                {t("versionsKept")}
              </label>
              <VersionsKeptField id={versionsId} count={versionsKept} onChosen={chooseVersionsKept} />
            </div>
          </Section>
          <Section title={t("projectData")}>
            <p className="text-xs text-muted-foreground">{t("forgetFolderHint")}</p>
            <Button variant="outline" className="self-start" onClick={() => void clearSavedFolder()}>
              {t("forgetFolder")}
            </Button>
          </Section>
          <Button
            variant="outline"
            className="self-start"
            onClick={() => {
              setOpen(false);
              setShortcutsOpen(true);
            }}
          >
            {t("shortcutsTitle")}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}

function Section({ title, headingId, children }: { title: string; headingId?: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2">
      <h3 id={headingId} className="text-sm font-semibold">
        {title}
      </h3>
      {children}
    </section>
  );
}
