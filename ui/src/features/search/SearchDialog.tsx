import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { ChangeEverywhere, type ChangeAsked } from "@/features/search/ChangeEverywhere";
import { SearchResultsList } from "@/features/search/SearchResultsList";
import { useSearchOpen } from "@/state/AppStateProvider";

/**
 * "Search all files": a key or value in every env file of the scan, and from
 * a key's results its value changed, or the key renamed, in many files.
 * The text typed stays for the next opening.
 */
export function SearchDialog() {
  const { t } = useTranslation();
  const [open, setOpen] = useSearchOpen();
  const [text, setText] = useState("");
  const [change, setChange] = useState<ChangeAsked | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const results = useRef<HTMLDivElement>(null);

  // Each opening starts at the results, with the text selected to type over.
  const [shownOpen, setShownOpen] = useState(open);
  if (open !== shownOpen) {
    setShownOpen(open);
    if (open) setChange(null);
  }

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent
        closeLabel={t("close")}
        className="top-8 h-[calc(100vh-4rem)] w-[min(94vw,60rem)] -translate-y-0"
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          field.current?.focus();
          field.current?.select();
        }}
      >
        <DialogHeader>
          <DialogTitle>{t("searchAllFiles")}</DialogTitle>
          <DialogDescription>{t("searchAllFilesDescription")}</DialogDescription>
        </DialogHeader>
        {change ? (
          <ChangeEverywhere asked={change} onBack={() => setChange(null)} />
        ) : (
          <>
            <Input
              ref={field}
              type="search"
              aria-label={t("keyOrValue")}
              placeholder={t("keyOrValue")}
              value={text}
              spellCheck={false}
              className="mt-4"
              onChange={(event) => setText(event.target.value)}
              onKeyDown={(event) => {
                // Down goes into the results; Enter opens the first of them.
                const first = results.current?.querySelector<HTMLButtonElement>("[data-hit]");
                if (event.key === "ArrowDown" && first) {
                  event.preventDefault();
                  first.focus();
                } else if (event.key === "Enter" && first) {
                  event.preventDefault();
                  first.click();
                }
              }}
            />
            <div ref={results} className="mt-3 min-h-0 flex-1">
              <SearchResultsList text={text} onChange={setChange} onLeaveTop={() => field.current?.focus()} />
            </div>
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
