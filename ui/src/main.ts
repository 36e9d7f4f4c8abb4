// The page's entry: a small script that starts the session, and with it the
// scan of the remembered folder, before React and the views are loaded. The
// views come in a chunk of their own, fetched in the meantime, and draw the
// page once the restore has settled.

import "@/index.css";
import { bootPage, createPageSession } from "@/state/session";

const root = document.getElementById("root");
if (root) {
  void bootPage(
    createPageSession(),
    () => import("@/view"),
    (view, session) => view.mountPage(root, session),
  );
}
