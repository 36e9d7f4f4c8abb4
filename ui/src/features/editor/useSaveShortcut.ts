import { useEffect } from "react";

const IS_MAC = typeof navigator !== "undefined" && /Mac|iPhone|iPad/.test(navigator.platform);

/** True for Cmd+S on macOS and Ctrl+S elsewhere, without Shift or Alt. */
export function isSaveShortcut(event: KeyboardEvent, mac = IS_MAC): boolean {
  const command = mac ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
  return command && !event.shiftKey && !event.altKey && event.key.toLowerCase() === "s";
}

/** Runs `save` on the save shortcut while `enabled`; the web view's own action never runs. */
export function useSaveShortcut(enabled: boolean, save: () => unknown): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isSaveShortcut(event)) return;
      event.preventDefault();
      // Holding the keys down would otherwise send one write per repeat.
      if (event.repeat || !enabled) return;
      void save();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [enabled, save]);
}
