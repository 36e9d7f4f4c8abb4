import { useEffect } from "react";
import { usePageSelector } from "@/state/AppStateProvider";
import { isDirty } from "@/state/selectors";

// Asking before the page is left: the engine asks only while a handler
// stops the unload, and the shell answers that with a native question. The
// handler is held only while there are unsaved edits, so a clean window
// closes at once.
function holdUnload(event: BeforeUnloadEvent): void {
  event.preventDefault();
  // Older engines ask only when returnValue is set as well.
  event.returnValue = "";
}

/** Holds the leave-page question while the open document has unsaved edits. Draws nothing. */
export function LeaveGuard() {
  const dirty = usePageSelector(isDirty);
  useEffect(() => {
    if (!dirty) return;
    window.addEventListener("beforeunload", holdUnload);
    return () => window.removeEventListener("beforeunload", holdUnload);
  }, [dirty]);
  return null;
}
