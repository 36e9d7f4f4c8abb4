// The bridge's guard end to end: no document but the app's own page reaches
// the native handlers, and the app writes no message contents to its output.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { describe, it } from "node:test";
import { useApp } from "./lib/use-app.mjs";

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

describe("the bridge's guard", () => {
  let server;
  let foreign;
  const requests = [];

  // The write a foreign document would attempt: harmless only if it never
  // reaches the core.
  const write = () => ({
    cmd: "write_env_file",
    path: envFile,
    content: "FRAMED=1\n",
    options: { createBackup: false },
  });
  // A document that sends that write both ways a script might: through a
  // handler in its own window, and as a request event on the page's window.
  const attacker = () => {
    const request = JSON.stringify({ id: 1, kind: "invoke", message: write() });
    return `<!doctype html><script>
      try { window.webkit.messageHandlers.invoke.postMessage(${JSON.stringify(JSON.stringify(write()))}); } catch {}
      try { top.dispatchEvent(new CustomEvent("tessary:bridge-request", { detail: ${JSON.stringify(request)} })); } catch {}
    </script>`;
  };

  // Not restored: the folder is registered by a scan sent through the bridge.
  const { app, root } = useApp({
    tree: { ".env": "SECRET=kept\n" },
    restore: false,
    setup: async () => {
      server = createServer((request, response) => {
        requests.push(request.url);
        response.writeHead(200, { "Content-Type": "text/html" });
        response.end(attacker());
      });
      await new Promise((done) => server.listen(0, "127.0.0.1", done));
      foreign = `http://127.0.0.1:${server.address().port}`;
    },
    ready: async (app, root) => {
      const scanned = await app.invoke({ cmd: "scan_env_files", rootPath: root });
      assert.equal(scanned.ok, true, JSON.stringify(scanned));
    },
    teardown: () => server?.close(),
  });
  const envFile = join(root, ".env");

  it("keeps documents of other origins out of the page's frames and window", async () => {
    // Each frame, loaded, would send the write; then the window itself tries
    // to leave for the foreign origin.
    await app.driver.executeAsyncScript(
      `const [foreign, attacker] = arguments;
       const done = arguments[arguments.length - 1];
       for (const attributes of [
         { src: foreign + "/frame" },
         { src: "data:text/html," + encodeURIComponent(attacker) },
         { srcdoc: attacker },
       ]) {
         document.body.append(Object.assign(document.createElement("iframe"), attributes));
       }
       setTimeout(() => {
         location.href = foreign + "/top";
         done();
       }, 1000);`,
      foreign,
      attacker(),
    );
    await sleep(1000);
    assert.deepEqual(requests, [], "no request reached the foreign server");
    assert.equal(await app.driver.getCurrentUrl(), "tessary://localhost/index.html");
    assert.equal(readFileSync(envFile, "utf8"), "SECRET=kept\n", "the registered file is untouched");

    // The same write from the app's own page goes through: the check above
    // would have seen it.
    assert.deepEqual(await app.invoke(write()), { ok: true, value: null });
    assert.equal(readFileSync(envFile, "utf8"), "FRAMED=1\n");
  });

  it("writes no message contents to the app's output", async () => {
    const canary = "canary-7f3a91c2";
    const cases = [
      { cmd: "write_env_file", path: envFile, content: `TOKEN=${canary}\n`, options: { createBackup: false } },
      { cmd: "read_env_file", path: envFile },
      { cmd: canary },
      { cmd: "read_env_file", path: `/${canary}` },
      { cmd: "write_env_file", path: envFile, content: canary },
    ];
    for (const message of cases) await app.invoke(message);
    assert.equal(readFileSync(envFile, "utf8"), `TOKEN=${canary}\n`);
    assert.ok(!app.log.includes(canary), `the output shows a message:\n${app.log}`);
  });
});
