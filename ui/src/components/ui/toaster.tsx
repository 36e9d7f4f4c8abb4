import type { CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { Toaster as Sonner } from "sonner";

// Coloured toasts in the app's dark theme, in the bottom-left corner: over
// the foot of the project list, which is mostly empty, rather than over the
// header's Save and switches or a field of the table.
export function Toaster() {
  const { t } = useTranslation();
  return (
    <Sonner
      position="bottom-left"
      offset={{ bottom: 16, left: 16 }}
      // As wide as the project list, so no toast covers a field of the editor.
      style={{ "--width": "12rem" } as CSSProperties}
      duration={4000}
      visibleToasts={3}
      richColors
      closeButton
      theme="dark"
      containerAriaLabel={t("notifications")}
      toastOptions={{ closeButtonAriaLabel: t("closeToast") }}
    />
  );
}
