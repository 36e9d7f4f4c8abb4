// The page's half of the bridge: the object the page's command client finds
// on window.__TESSARY_BRIDGE__. Each call becomes one request event for the
// relay and settles on the one response event that carries its id.

import type { BridgeMessage, CloseQuestionTexts, TessaryBridge } from "@/lib/bridge";
import { NOTICE_EVENT, REQUEST_EVENT, RESPONSE_EVENT, type RelayRequest, type RelayResponse, type RequestKind } from "./protocol";

type Settle = { name: string; resolve: (value: unknown) => void; reject: (value: unknown) => void };

// A user-timing mark per command, replaced at each answer, so that start-up
// can be measured from outside ("tessary-bridge:read_env_file" is the moment
// the first file reaches the page).
function markAnswer(name: string): void {
  const mark = `tessary-bridge:${name}`;
  globalThis.performance?.clearMarks?.(mark);
  globalThis.performance?.mark?.(mark);
}

function parseResponse(detail: unknown): RelayResponse | null {
  if (typeof detail !== "string") return null;
  try {
    const response = JSON.parse(detail) as RelayResponse;
    if (typeof response?.id !== "number" || typeof response.reply?.ok !== "boolean") return null;
    return response;
  } catch {
    return null;
  }
}

/** A bridge that talks to the relay through events on `target` (the window). */
export function createPageBridge(target: EventTarget): TessaryBridge {
  const pending = new Map<number, Settle>();
  let nextId = 1;

  target.addEventListener(RESPONSE_EVENT, (event) => {
    const response = parseResponse((event as CustomEvent<unknown>).detail);
    const call = response && pending.get(response.id);
    if (!response || !call) return;
    pending.delete(response.id);
    markAnswer(call.name);
    // The failure value is handed on as it came (an AppError object or a
    // bare string), never wrapped in an Error.
    if (response.reply.ok) call.resolve(response.reply.value);
    else call.reject(response.reply.value);
  });

  function send(kind: RequestKind, message?: BridgeMessage | CloseQuestionTexts | string): Promise<unknown> {
    return new Promise((resolve, reject) => {
      const request: RelayRequest = { id: nextId++, kind, message };
      const detail = JSON.stringify(request); // throws on a message JSON cannot carry
      const name = kind === "invoke" ? String((message as BridgeMessage | undefined)?.cmd) : kind;
      pending.set(request.id, { name, resolve, reject });
      target.dispatchEvent(new CustomEvent(REQUEST_EVENT, { detail }));
    });
  }

  // Each listener hears every notice from its subscription on; the text is
  // handed on as it came, and the page decides what it means.
  function onNotice(listener: (noticeJsonText: string) => void): () => void {
    const relay = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (typeof detail === "string") listener(detail);
    };
    target.addEventListener(NOTICE_EVENT, relay);
    return () => target.removeEventListener(NOTICE_EVENT, relay);
  }

  return Object.freeze({
    invoke: (message: BridgeMessage) => send("invoke", message),
    pickFolder: (start?: string) => send("pickFolder", typeof start === "string" ? start : undefined) as Promise<string | null>,
    onNotice,
    setCloseQuestion: (texts: CloseQuestionTexts) => send("closeQuestion", texts),
  });
}

/** Defines window.__TESSARY_BRIDGE__ once; page scripts cannot replace it. */
export function installPageBridge(target: Window): void {
  Object.defineProperty(target, "__TESSARY_BRIDGE__", {
    value: createPageBridge(target),
    enumerable: false,
    configurable: false,
    writable: false,
  });
}
