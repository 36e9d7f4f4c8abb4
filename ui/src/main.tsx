import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "@/index.css";
import "@/lib/i18n";
import { App } from "@/App";
import { AppStateProvider } from "@/state/AppStateProvider";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppStateProvider>
      <App />
    </AppStateProvider>
  </StrictMode>,
);
