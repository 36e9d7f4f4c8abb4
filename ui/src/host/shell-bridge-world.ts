// Injected at document start into the top frame's isolated bridge world,
// where the native handlers "invoke", "pickFolder" and "closeQuestion" are
// registered.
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
const closeQuestion = handlers?.closeQuestion;
if (window.top === window && invoke && pickFolder && closeQuestion) {
  installRelay(window, {
    invoke: (message) => invoke.postMessage(message),
    pickFolder: (message) => pickFolder.postMessage(message),
    closeQuestion: (message) => closeQuestion.postMessage(message),
  });
}
