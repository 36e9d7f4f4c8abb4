// What the two halves of the injected bridge say to each other. The page's
// half lives in the page's own script world; the relay lives in an isolated
// world, the only one that can reach the native handlers. They share the DOM,
// so they talk through events on the window, and only in strings: objects do
// not cross between script worlds, strings do.

export const REQUEST_EVENT = "tessary:bridge-request";
export const RESPONSE_EVENT = "tessary:bridge-response";
// A notice from the native side (say, the open file changed on disk). The
// shell dispatches it in the page's own world; `detail` is the notice as
// JSON text.
export const NOTICE_EVENT = "tessary:bridge-notice";

export type RequestKind = "invoke" | "pickFolder" | "closeQuestion";

// Event detail of REQUEST_EVENT, as JSON text.
export interface RelayRequest {
  id: number;
  kind: RequestKind;
  message?: unknown;
}

// The native side's answer to one request, as JSON text: `value` is the
// success value, or the failure value exactly as the core gave it.
export interface NativeReply {
  ok: boolean;
  value: unknown;
}

// Event detail of RESPONSE_EVENT, as JSON text.
export interface RelayResponse {
  id: number;
  reply: NativeReply;
}
