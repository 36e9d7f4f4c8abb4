// Closing the window, as a window manager's close button asks it to: without
// unsaved edits the app closes at once. The request is the X11 one
// (WM_DELETE_WINDOW), sent by a small tool the build makes, since xdotool can
// only destroy windows. With edits the app asks natively first; a WebDriver
// session cannot show that (under automation the engine hands the leave-page
// prompt to the driver, which accepts it), so tests/shell/close_guard_test
// drives that path on a real web view with real input instead.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { describe, it } from "node:test";
import { xdotool } from "./lib/app.mjs";
import { useApp } from "./lib/use-app.mjs";
import { sleep, waitForStatus } from "./views-steps.mjs";

const CLOSE_REQUEST = process.env.TESSARY_CLOSE_REQUEST;
const ENV = "PORT=8080\n";

function requestClose() {
  const [window] = xdotool("search", "--onlyvisible", "--name", "^Tessary$").split("\n");
  const sent = spawnSync(CLOSE_REQUEST, [window], { encoding: "utf8", timeout: 10_000 });
  assert.equal(sent.status, 0, `close_request: ${sent.stderr}`);
}

async function waitForExit(pid) {
  for (let i = 0; i < 100; i++) {
    try {
      process.kill(pid, 0);
    } catch {
      return;
    }
    await sleep(100);
  }
  assert.fail("the app did not exit after its window was closed");
}

describe("closing the window", () => {
  const { app } = useApp({
    tree: { "api/.env": ENV },
    prefix: "tessary-close-",
    setup: () => assert.ok(CLOSE_REQUEST, "TESSARY_CLOSE_REQUEST names the close_request tool (CTest sets it)"),
    ready: (app) => waitForStatus(app, "Loaded .env"),
  });

  it("without edits closes at once", async () => {
    // Taken before the request: a quick exit leaves no process to look up.
    const pid = app.appPid();
    assert.ok(pid, "the app runs");
    requestClose();
    await waitForExit(pid);
  });
});
