import { toast } from "sonner";

// Toasts raised by the handlers. A thin seam over sonner so handlers can be
// tested with a recording double; the <Toaster> itself is mounted by the app.
export interface Notify {
  message(title: string, description?: string): void;
  success(title: string, description?: string): void;
  warning(title: string, description?: string): void;
  error(title: string, description?: string): void;
}

export type NotifyKind = keyof Notify;

function show(kind: NotifyKind, title: string, description?: string): void {
  const options = description === undefined ? undefined : { description };
  if (kind === "message") toast.message(title, options);
  else toast[kind](title, options);
}

export const notify: Notify = {
  message: (title, description) => show("message", title, description),
  success: (title, description) => show("success", title, description),
  warning: (title, description) => show("warning", title, description),
  error: (title, description) => show("error", title, description),
};
