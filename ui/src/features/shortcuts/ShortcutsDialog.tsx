import { Fragment } from "react";
import { useTranslation } from "react-i18next";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { SHORTCUT_GROUPS } from "@/features/shortcuts/shortcutList";
import { useShortcutsOpen } from "@/state/AppStateProvider";

/** The keys the app answers to, in one list: opened with F1 or from the settings. */
export function ShortcutsDialog() {
  const { t } = useTranslation();
  const [open, setOpen] = useShortcutsOpen();
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent closeLabel={t("close")}>
        <DialogHeader>
          <DialogTitle>{t("shortcutsTitle")}</DialogTitle>
          <DialogDescription>{t("shortcutsDescription")}</DialogDescription>
        </DialogHeader>
        <div className="mt-4 flex max-h-[60vh] flex-col gap-5 overflow-y-auto">
          {SHORTCUT_GROUPS.map((group) => (
            <table key={group.title} className="w-full text-sm">
              <caption className="mb-2 text-left font-semibold">{t(group.title)}</caption>
              <tbody>
                {group.shortcuts.map((shortcut) => (
                  <tr key={shortcut.does} className="border-t border-border">
                    <th scope="row" className="py-1.5 pr-4 text-left font-normal whitespace-nowrap">
                      {shortcut.chords.map((chord, index) => (
                        <Fragment key={chord.join("+")}>
                          {index > 0 && ` ${t("shortcutOr")} `}
                          {chord.map((key, at) => (
                            <Fragment key={key}>
                              {at > 0 && "+"}
                              <kbd className="rounded border border-border bg-muted px-1.5 py-0.5 font-mono text-xs">{key}</kbd>
                            </Fragment>
                          ))}
                        </Fragment>
                      ))}
                    </th>
                    <td className="py-1.5">{t(shortcut.does)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          ))}
        </div>
      </DialogContent>
    </Dialog>
  );
}
