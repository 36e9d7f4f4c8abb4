import { useId, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { Switch } from "@/components/ui/switch";
import { currentLanguage, isLanguageCode, LANGUAGES, switchLanguage } from "@/lib/i18n";
import { useHandlers, usePageDispatch, usePageState, useSettingsOpen } from "@/state/AppStateProvider";

/** Language, the two privacy switches and "Forget saved folder". */
export function SettingsDialog() {
  const { t } = useTranslation();
  const [open, setOpen] = useSettingsOpen();
  const { maskValues, createBackup } = usePageState();
  const dispatch = usePageDispatch();
  const { clearSavedFolder } = useHandlers();
  const languageLabelId = useId();
  // useTranslation draws the dialog again on every language change.
  const language = currentLanguage();

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent>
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
                {LANGUAGES.map(({ code, labelKey }) => (
                  <SelectItem key={code} value={code}>
                    {t(labelKey)}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            <p className="text-xs text-muted-foreground">{t("languageNote")}</p>
          </Section>
          <Section title={t("privacy")}>
            <SwitchRow
              label={t("showValues")}
              checked={!maskValues}
              onChange={(on) => dispatch({ type: "patch", patch: { maskValues: !on } })}
            />
            <SwitchRow
              label={t("backup")}
              checked={createBackup}
              onChange={(on) => dispatch({ type: "patch", patch: { createBackup: on } })}
            />
          </Section>
          <Section title={t("projectData")}>
            <p className="text-xs text-muted-foreground">{t("forgetFolderHint")}</p>
            <Button variant="outline" className="self-start" onClick={() => clearSavedFolder()}>
              {t("forgetFolder")}
            </Button>
          </Section>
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

type SwitchRowProps = { label: string; checked: boolean; onChange: (on: boolean) => void };

function SwitchRow({ label, checked, onChange }: SwitchRowProps) {
  const id = useId();
  return (
    <div className="flex items-center justify-between gap-3 rounded-md border border-border px-3 py-2">
      <label htmlFor={id} className="cursor-pointer text-sm">
        {label}
      </label>
      <Switch id={id} checked={checked} onCheckedChange={onChange} />
    </div>
  );
}
