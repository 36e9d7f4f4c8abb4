import { useEffect } from "react";
import { useShortcutsOpen } from "@/state/AppStateProvider";

/** F1 shows the keyboard shortcuts, wherever the focus is. */
export function useHelpKey(): void {
  const [, setOpen] = useShortcutsOpen();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "F1" || event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
      event.preventDefault();
      setOpen(true);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [setOpen]);
}
