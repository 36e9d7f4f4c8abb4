// Notices pushed by the native side (another program changed the open file).
// In the app they come through the injected bridge; a page served by the
// development host has no injected bridge and reads them from the host's
// event stream at "/events" on its own origin. Nothing here polls.

import type { FileChangedNotice } from "@/lib/types";

export const EVENTS_PATH = "/events";

export type NoticeListener = (notice: FileChangedNotice) => void;

/** Subscribes to notices; returns the function that ends the subscription. */
export type NoticeSource = (listener: NoticeListener) => () => void;

/** A notice from its JSON text, or null for anything this page does not know. */
export function parseNotice(text: unknown): FileChangedNotice | null {
  if (typeof text !== "string") return null;
  try {
    const value = JSON.parse(text) as Partial<FileChangedNotice> | null;
    if (value?.type === "fileChanged" && typeof value.path === "string") return { type: value.type, path: value.path };
  } catch {
    // not JSON: ignored like an unknown notice
  }
  return null;
}

function deliver(listener: NoticeListener) {
  return (text: unknown) => {
    const notice = parseNotice(text);
    if (notice) listener(notice);
  };
}

/** The notice source of the host the page runs in; a source of nothing when it has none. */
export const hostNotices: NoticeSource = (listener) => {
  const bridge = typeof window === "undefined" ? undefined : window.__TESSARY_BRIDGE__;
  if (bridge) return typeof bridge.onNotice === "function" ? bridge.onNotice(deliver(listener)) : () => {};
  if (typeof EventSource === "undefined" || !/^https?:$/.test(window.location.protocol)) return () => {};
  const stream = new EventSource(EVENTS_PATH);
  const onMessage = deliver(listener);
  let opened = false;
  stream.onopen = () => {
    opened = true;
  };
  stream.onmessage = (event) => onMessage(event.data);
  // A host without the stream answers with an error at once: stop there
  // rather than let the browser retry it forever.
  stream.onerror = () => {
    if (!opened) stream.close();
  };
  return () => stream.close();
};
