// The relay: runs in an isolated script world, the only world in which the
// native message handlers exist, and forwards the page's requests to them.
// Replies go back to the page unparsed: they are JSON text from the native
// side, spliced into the response next to the request's id.
//
// It serves whoever fires a request event in the page's own document: the
// scripts there can call window.__TESSARY_BRIDGE__ anyway. Documents of other
// frames or origins never reach it (see the shell's bridge.h). Message
// contents are the user's secrets: nothing here logs them.

import { REQUEST_EVENT, RESPONSE_EVENT, type NativeReply, type RelayRequest } from "./protocol";

/** Sends one message to a native handler; resolves with its JSON reply text. */
export type NativeChannel = (message: string) => Promise<unknown>;

export interface NativeChannels {
  invoke: NativeChannel;
  pickFolder: NativeChannel;
  closeQuestion: NativeChannel;
}

function parseRequest(detail: unknown): RelayRequest | null {
  if (typeof detail !== "string") return null;
  try {
    const request = JSON.parse(detail) as RelayRequest;
    return Number.isSafeInteger(request?.id) ? request : null;
  } catch {
    return null;
  }
}

function failure(text: string): string {
  const reply: NativeReply = { ok: false, value: text };
  return JSON.stringify(reply);
}

function forward(request: RelayRequest, native: NativeChannels): Promise<unknown> {
  switch (request.kind) {
    case "invoke":
      return native.invoke(JSON.stringify(request.message ?? null));
    case "pickFolder":
      // Where the picker opens: a path, or nothing for the default.
      return native.pickFolder(typeof request.message === "string" ? request.message : "");
    case "closeQuestion":
      return native.closeQuestion(JSON.stringify(request.message ?? null));
    default:
      return Promise.reject(new Error(`unknown bridge request ${String(request.kind)}`));
  }
}

/** Answers every request event on `target` exactly once. */
export function installRelay(target: EventTarget, native: NativeChannels): void {
  target.addEventListener(REQUEST_EVENT, (event) => {
    const request = parseRequest((event as CustomEvent<unknown>).detail);
    if (!request) return;
    forward(request, native)
      .then(
        (reply) => (typeof reply === "string" ? reply : failure("malformed reply from the native side")),
        (error: unknown) => failure(error instanceof Error ? error.message : String(error)),
      )
      .then((reply) => {
        const detail = `{"id":${request.id},"reply":${reply}}`;
        target.dispatchEvent(new CustomEvent(RESPONSE_EVENT, { detail }));
      });
  });
}
