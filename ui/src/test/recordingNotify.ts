// A Notify that records the toasts it is asked for, for handler and view tests.

import type { Notify, NotifyKind } from "@/lib/notify";

export type RecordedToast = { kind: NotifyKind; title: string; description?: string };

export function createRecordingNotify(): { notify: Notify; toasts: RecordedToast[] } {
  const toasts: RecordedToast[] = [];
  const record =
    (kind: NotifyKind) =>
    (title: string, description?: string): void => {
      toasts.push(description === undefined ? { kind, title } : { kind, title, description });
    };
  return {
    toasts,
    notify: { message: record("message"), success: record("success"), warning: record("warning"), error: record("error") },
  };
}
