import { useId, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { LabelledSwitch } from "@/components/ui/labelled-switch";
import { currentLanguage, isLanguageCode, languageName, LANGUAGES, switchLanguage } from "@/lib/i18n";
import { useHandlers, usePageDispatch, usePageSelector, useSettingsOpen, useShortcutsOpen } from "@/state/AppStateProvider";

const SWITCH_ROW = "justify-between gap-3 rounded-md border border-border px-3 py-2";

/** Language, the two privacy switches, "Forget saved folder" and the way to the keyboard shortcuts. */
export function SettingsDialog() {
  const { t } = useTranslation();
  const [open, setOpen] = useSettingsOpen();
  const [, setShortcutsOpen] = useShortcutsOpen();
  const maskValues = usePageSelector((state) => state.maskValues);
  const createBackup = usePageSelector((state) => state.createBackup);
  const dispatch = usePageDispatch();
  const { clearSavedFolder, chooseBackup } = useHandlers();
  const languageLabelId = useId();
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
              label={t("backup")}
              checked={createBackup}
              onCheckedChange={(on) => chooseBackup(on)}
              className={SWITCH_ROW}
            />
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
