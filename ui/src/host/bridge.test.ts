import { describe, expect, it } from "vitest";
import { createPageBridge, installPageBridge } from "./pageBridge";
import { NOTICE_EVENT, REQUEST_EVENT, RESPONSE_EVENT } from "./protocol";
import { installRelay, type NativeChannels } from "./relay";

// The page half and the relay wired together over one event target, with the
// native handlers replaced by functions that answer as the shell does: JSON
// text {"ok": bool, "value": ...}.
function connect(native: Partial<NativeChannels>) {
  const target = new EventTarget();
  const refuse = () => Promise.reject(new Error("no handler"));
  installRelay(target, { invoke: refuse, pickFolder: refuse, closeQuestion: refuse, ...native });
  return createPageBridge(target);
}

const reply = (ok: boolean, value: unknown) => Promise.resolve(JSON.stringify({ ok, value }));

describe("injected bridge", () => {
  it("hands the close question's texts to their own native handler as JSON text", async () => {
    const sent: string[] = [];
    const bridge = connect({
      closeQuestion: (text) => {
        sent.push(text);
        return reply(true, null);
      },
    });
    const texts = { title: "未保存の変更を破棄しますか?", detail: "d", discard: "破棄", cancel: "キャンセル" };
    await expect(bridge.setCloseQuestion?.(texts)).resolves.toBeNull();
    expect(sent.map((text) => JSON.parse(text))).toEqual([texts]);
  });

  it("hands the message to the native side as its JSON text and resolves with the success value", async () => {
    const sent: string[] = [];
    const bridge = connect({
      invoke: (text) => {
        sent.push(text);
        return reply(true, { groups: [] });
      },
    });
    await expect(bridge.invoke({ path: "/p/.env", cmd: "read_env_file" })).resolves.toEqual({ groups: [] });
    expect(sent).toEqual(['{"path":"/p/.env","cmd":"read_env_file"}']);
  });

  it("hands each notice the shell dispatches, as its text, to every subscriber until it unsubscribes", () => {
    const target = new EventTarget();
    const bridge = createPageBridge(target);
    const first: string[] = [];
    const second: string[] = [];
    const stopFirst = bridge.onNotice!((text) => first.push(text));
    bridge.onNotice!((text) => second.push(text));
    const notice = '{"type":"fileChanged","path":"/p/.env"}';
    target.dispatchEvent(new CustomEvent(NOTICE_EVENT, { detail: notice }));
    stopFirst();
    target.dispatchEvent(new CustomEvent(NOTICE_EVENT, { detail: { not: "text" } }));
    target.dispatchEvent(new CustomEvent(NOTICE_EVENT, { detail: notice }));
    expect(first).toEqual([notice]);
    expect(second).toEqual([notice, notice]);
  });

  it("marks the latest answer to each command for start-up timing", async () => {
    const bridge = connect({ invoke: () => reply(true, null) });
    await bridge.invoke({ cmd: "cancel_scan" });
    const first = performance.getEntriesByName("tessary-bridge:cancel_scan");
    await bridge.invoke({ cmd: "cancel_scan" });
    const second = performance.getEntriesByName("tessary-bridge:cancel_scan");
    expect(first).toHaveLength(1);
    expect(second).toHaveLength(1);
    expect(second[0].startTime).toBeGreaterThanOrEqual(first[0].startTime);
  });

  it.each([
    ["an AppError object", { type: "IoError", message: "No such file or directory (os error 2)", reason: "notFound" }],
    ["a bare string", "command nope not found"],
    ["null", null],
  ])("rejects with the failure value itself: %s", async (_name, value) => {
    const bridge = connect({ invoke: () => reply(false, value) });
    const failure = await bridge.invoke({ cmd: "x" }).then(
      () => "resolved",
      (error: unknown) => error,
    );
    expect(failure).toEqual(value);
    expect(failure).not.toBeInstanceOf(Error);
  });

  it("answers a refused native call with its text, and a non-text reply as a failure", async () => {
    const refused = connect({ invoke: () => Promise.reject(new Error("message refused")) });
    await expect(refused.invoke({ cmd: "cancel_scan" })).rejects.toBe("message refused");
    const odd = connect({ invoke: () => Promise.resolve(42) });
    await expect(odd.invoke({ cmd: "cancel_scan" })).rejects.toBe("malformed reply from the native side");
  });

  it("settles each of several overlapping calls with its own reply", async () => {
    const release: Array<() => void> = [];
    const bridge = connect({
      invoke: (text) =>
        new Promise((resolve) => release.push(() => resolve(JSON.stringify({ ok: true, value: JSON.parse(text) })))),
    });
    const first = bridge.invoke({ cmd: "a" });
    const second = bridge.invoke({ cmd: "b" });
    await Promise.resolve();
    release[1]();
    release[0]();
    await expect(Promise.all([first, second])).resolves.toEqual([{ cmd: "a" }, { cmd: "b" }]);
  });

  it("returns the picked folder, or null when the picker was dismissed", async () => {
    const answers = [reply(true, "/home/me/projects"), reply(true, null)];
    const bridge = connect({ pickFolder: () => answers.shift()! });
    await expect(bridge.pickFolder()).resolves.toBe("/home/me/projects");
    await expect(bridge.pickFolder()).resolves.toBeNull();
  });

  it("rejects a message JSON cannot carry without sending anything", async () => {
    let calls = 0;
    const bridge = connect({ invoke: () => (calls++, reply(true, null)) });
    await expect(bridge.invoke({ cmd: "x", size: 10n } as never)).rejects.toBeInstanceOf(TypeError);
    expect(calls).toBe(0);
  });

  it.each([
    ["an object, which does not cross script worlds", { id: 1, kind: "invoke", message: { cmd: "x" } }],
    ["text that is not JSON", "{id:1"],
    ["a request without an id", JSON.stringify({ kind: "invoke", message: { cmd: "x" } })],
    ["a request with a fractional id", JSON.stringify({ id: 1.5, kind: "invoke", message: { cmd: "x" } })],
  ])("relay ignores a request event carrying %s: nothing sent, nothing answered", async (_name, detail) => {
    const target = new EventTarget();
    let calls = 0;
    const answer = () => (calls++, reply(true, null));
    installRelay(target, { invoke: answer, pickFolder: answer, closeQuestion: answer });
    const answers: unknown[] = [];
    target.addEventListener(RESPONSE_EVENT, (event) => answers.push((event as CustomEvent).detail));
    target.dispatchEvent(new CustomEvent(REQUEST_EVENT, { detail }));
    await new Promise((done) => setTimeout(done, 0));
    expect(calls).toBe(0);
    expect(answers).toEqual([]);
  });

  it("defines the window's bridge once, beyond the reach of page scripts", () => {
    const win = new EventTarget() as unknown as Window;
    installPageBridge(win);
    const bridge = win.__TESSARY_BRIDGE__;
    expect(typeof bridge?.invoke).toBe("function");
    expect(() => {
      (win as { __TESSARY_BRIDGE__?: unknown }).__TESSARY_BRIDGE__ = {};
    }).toThrow(TypeError);
    expect(win.__TESSARY_BRIDGE__).toBe(bridge);
  });
});
