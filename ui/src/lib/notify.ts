// Toasts raised by the handlers. A thin seam over sonner so handlers can be
// tested with a recording double; the <Toaster> itself is mounted by the app.
// sonner (and React under it) come with the views, which load after the
// handlers start: a toast raised before then waits for them, and the Toaster
// shows what was raised before it was mounted.
export interface Notify {
  message(title: string, description?: string): void;
  success(title: string, description?: string): void;
  warning(title: string, description?: string): void;
  error(title: string, description?: string): void;
}

export type NotifyKind = keyof Notify;

function show(kind: NotifyKind, title: string, description?: string): void {
  const options = description === undefined ? undefined : { description };
  void import("sonner").then(({ toast }) => {
    if (kind === "message") toast.message(title, options);
    else toast[kind](title, options);
  });
}

export const notify: Notify = {
  message: (title, description) => show("message", title, description),
  success: (title, description) => show("success", title, description),
  warning: (title, description) => show("warning", title, description),
  error: (title, description) => show("error", title, description),
};
