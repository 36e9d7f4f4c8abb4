import { useEffect } from "react";
import { useHandlers, usePageStateReader } from "@/state/AppStateProvider";

/** Whether keys sent to `target` are typed into a text (a field's own undo applies there). */
function typingIn(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLSelectElement) return true;
  return target instanceof HTMLInputElement && !["button", "checkbox", "radio", "submit", "reset", "range", "color", "file"].includes(target.type);
}

/**
 * Ctrl+Z goes back one step of the open file's edits, Ctrl+Shift+Z and
 * Ctrl+Y forward again, while the table tab is shown and the keys are not
 * typed into a text field or sent inside a dialog.
 */
export function useUndoKeys(): void {
  const { undoEdit, redoEdit } = useHandlers();
  const readState = usePageStateReader();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.defaultPrevented) return;
      const key = event.key.toLowerCase();
      const undo = key === "z" && !event.shiftKey;
      const redo = (key === "z" && event.shiftKey) || (key === "y" && !event.shiftKey);
      if (!undo && !redo) return;
      if (readState().activeTab !== "table" || typingIn(event.target)) return;
      if (event.target instanceof Element && event.target.closest('[role="dialog"], [role="alertdialog"]')) return;
      event.preventDefault();
      if (undo) undoEdit();
      else redoEdit();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [undoEdit, redoEdit, readState]);
}
