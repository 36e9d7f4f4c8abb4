// The views: React, the page's components and their libraries, loaded by the
// entry (main.ts) while the start-up restore runs, and mounted on its session.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "@/App";
import { AppStateProvider } from "@/state/AppStateProvider";
import type { PageSession } from "@/state/session";

export function mountPage(element: HTMLElement, session: PageSession): void {
  createRoot(element).render(
    <StrictMode>
      <AppStateProvider session={session}>
        <App />
      </AppStateProvider>
    </StrictMode>,
  );
}
