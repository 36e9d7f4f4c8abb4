import { Toaster as Sonner } from "sonner";

// Light, coloured toasts in the top-right corner, also on the dark page.
export function Toaster() {
  return <Sonner position="top-right" duration={4000} visibleToasts={3} richColors closeButton theme="light" />;
}
