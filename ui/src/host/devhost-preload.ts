// Loaded by the page that the development host serves, before the page's own
// scripts; defines the bridge they look for.
import { createDevhostBridge, tokenFromFragment } from "./httpBridge";

const token = tokenFromFragment(window.location.hash);
if (window.top === window && token && !window.__TESSARY_BRIDGE__) {
  window.__TESSARY_BRIDGE__ = createDevhostBridge(token, window.fetch.bind(window), (question) =>
    window.prompt(question),
  );
}
