// Injected at document start into the top frame's isolated bridge world,
// where the native handlers "invoke" and "pickFolder" are registered.
import { installRelay } from "./relay";

type MessageHandler = { postMessage(message: unknown): Promise<unknown> };

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
  }
}

const handlers = window.webkit?.messageHandlers;
const invoke = handlers?.invoke;
const pickFolder = handlers?.pickFolder;
if (window.top === window && invoke && pickFolder) {
  installRelay(window, {
    invoke: (message) => invoke.postMessage(message),
    pickFolder: (message) => pickFolder.postMessage(message),
  });
}
