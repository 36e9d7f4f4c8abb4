// The one object through which the page reaches the core service. The host
// defines it on the top window before the page's scripts run; only the
// command client (client.ts) reads it.

export type BridgeMessage = { cmd: string } & Record<string, unknown>;

export interface TessaryBridge {
  // One command: resolves with the success JSON value, rejects with the
  // failure JSON value exactly as the core answered (an AppError object, or
  // a bare string for a call that failed before its command ran).
  invoke(message: BridgeMessage): Promise<unknown>;
  // Native folder picker (directory mode, single choice), opened at `start`
  // when it is a folder: the chosen path, or null when dismissed.
  pickFolder(start?: string): Promise<string | null>;
  // Notices pushed by the native side, each as JSON text; returns the
  // function that ends the subscription. Absent where the host pushes none.
  onNotice?(listener: (noticeJsonText: string) => void): () => void;
  // The texts of the native question asked when the window is closed with
  // unsaved edits, in the page's language. Absent where the host asks none.
  setCloseQuestion?(texts: CloseQuestionTexts): Promise<unknown>;
}

export interface CloseQuestionTexts {
  title: string;
  detail: string;
  discard: string;
  cancel: string;
}

declare global {
  interface Window {
    __TESSARY_BRIDGE__?: TessaryBridge;
  }
}

export const BRIDGE_UNAVAILABLE = "Command bridge unavailable";

/** The host's bridge; throws Error(BRIDGE_UNAVAILABLE) when there is none. */
export function getBridge(): TessaryBridge {
  const bridge = typeof window === "undefined" ? undefined : window.__TESSARY_BRIDGE__;
  if (!bridge || typeof bridge.invoke !== "function" || typeof bridge.pickFolder !== "function") {
    throw new Error(BRIDGE_UNAVAILABLE);
  }
  return bridge;
}
