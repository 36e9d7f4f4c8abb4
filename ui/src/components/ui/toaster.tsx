import { useTranslation } from "react-i18next";
import { Toaster as Sonner } from "sonner";

// Light, coloured toasts in the top-right corner, also on the dark page.
// They start below the 84 px header so they never cover its folder and
// settings buttons (nor the empty state's settings button) while they show.
export function Toaster() {
  const { t } = useTranslation();
  return (
    <Sonner
      position="top-right"
      offset={{ top: 96, right: 24 }}
      duration={4000}
      visibleToasts={3}
      richColors
      closeButton
      theme="light"
      containerAriaLabel={t("notifications")}
      toastOptions={{ closeButtonAriaLabel: t("closeToast") }}
    />
  );
}
