// The page's entry: a small script that starts the session, and with it the
// scan of the remembered folder, before React and the views are loaded. The
// views come in a chunk of their own, fetched in the meantime, and draw the
// page once the restore has settled.

import "@/index.css";
import { translate } from "@/lib/i18n";
import { bootPage, createPageSession } from "@/state/session";

const root = document.getElementById("root");
if (root) {
  bootPage(
    createPageSession(),
    () => import("@/view"),
    (view, session) => view.mountPage(root, session),
  ).catch((failure: unknown) => {
    // Never a blank window: say that the views could not be loaded.
    const error = failure instanceof Error ? failure.message : String(failure);
    const message = document.createElement("p");
    message.setAttribute("role", "alert");
    message.className = "p-6 text-sm";
    message.textContent = translate("pageStartFailed", { error });
    root.replaceChildren(message);
  });
}
