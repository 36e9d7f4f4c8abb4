import { useEffect } from "react";
import { Search } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { usePageSelector, useSearchOpen } from "@/state/AppStateProvider";

/** "Search all files" in the header; Ctrl+Shift+F opens it from anywhere on the page once a folder is scanned. */
export function SearchButton() {
  const { t } = useTranslation();
  const [, setOpen] = useSearchOpen();
  const scanned = usePageSelector((state) => state.groups.length > 0);
  useEffect(() => {
    if (!scanned) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!event.ctrlKey || !event.shiftKey || event.altKey || event.metaKey) return;
      // By the key's place (any layout) or its letter.
      if (event.code !== "KeyF" && event.key.toLowerCase() !== "f") return;
      event.preventDefault();
      setOpen(true);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [scanned, setOpen]);
  return (
    <Button variant="outline" disabled={!scanned} onClick={() => setOpen(true)} title={`${t("searchAllFiles")} (Ctrl+Shift+F)`}>
      <Search aria-hidden="true" />
      {t("searchAllFiles")}
    </Button>
  );
}
