import { describe, expect, it } from "vitest";
import { createDevhostBridge, splitEvents, tokenFromFragment } from "./httpBridge";

type Sent = { path: string; init: RequestInit | undefined };

// A fetch that records each request and answers with `answer(path)`.
function fakeFetch(answer: (path: string) => Response) {
  const sent: Sent[] = [];
  const fetcher = ((path: string, init?: RequestInit) => {
    sent.push({ path, init });
    return Promise.resolve(answer(path));
  }) as typeof fetch;
  return { sent, fetcher };
}

const never = () => null;

describe("devhost bridge", () => {
  it("takes the token from the fragment only", () => {
    expect(tokenFromFragment("#token=0123abcd")).toBe("0123abcd");
    expect(tokenFromFragment("token=0123abcd")).toBe("0123abcd");
    expect(tokenFromFragment("#other=1&token=ff")).toBe("ff");
    expect(tokenFromFragment("")).toBeNull();
    expect(tokenFromFragment("#token=")).toBeNull();
  });

  it("sends each call with the token as a Bearer header and no cookie, and settles on the host's answer", async () => {
    const answers: Record<string, Response> = {
      read: new Response('{"lines":[]}', { status: 200 }),
      refused: new Response('{"type":"PathNotAllowed"}', { status: 400 }),
      text: new Response('"command x not found"', { status: 400 }),
      unauthorised: new Response("", { status: 401 }),
    };
    let next = "read";
    const { sent, fetcher } = fakeFetch(() => answers[next]!);
    const bridge = createDevhostBridge("t0k", fetcher, never);

    await expect(bridge.invoke({ cmd: "read_env_file", path: "/p/.env" })).resolves.toEqual({ lines: [] });
    next = "refused";
    await expect(bridge.invoke({ cmd: "read_env_file", path: "/q/.env" })).rejects.toEqual({ type: "PathNotAllowed" });
    next = "text";
    await expect(bridge.invoke({ cmd: "x" })).rejects.toBe("command x not found");
    next = "unauthorised";
    await expect(bridge.invoke({ cmd: "cancel_scan" })).rejects.toBe("the development host answered 401");

    expect(sent[0]).toEqual({
      path: "/invoke",
      init: {
        method: "POST",
        headers: { Authorization: "Bearer t0k", "Content-Type": "application/json" },
        body: '{"cmd":"read_env_file","path":"/p/.env"}',
      },
    });
    expect(sent.every((request) => request.init?.credentials === undefined)).toBe(true);
  });

  it("reads notices from the event stream, split anywhere, with the Bearer header", async () => {
    const parts = [': hello\n\ndata: {"type":"fileChanged",', '"path":"/p/.env"}\n\n:\n\nda', 'ta: {"n":2}\r\n\r\n'];
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        for (const part of parts) controller.enqueue(new TextEncoder().encode(part));
        controller.close();
      },
    });
    const { sent, fetcher } = fakeFetch(() => new Response(body, { status: 200 }));
    const bridge = createDevhostBridge("t0k", fetcher, never);
    const got: string[] = [];
    const stop = bridge.onNotice!((text) => got.push(text));
    await expect.poll(() => got).toEqual(['{"type":"fileChanged","path":"/p/.env"}', '{"n":2}']);
    stop();
    expect(sent[0]?.path).toBe("/events");
    expect(sent[0]?.init?.headers).toEqual({ Authorization: "Bearer t0k" });
    expect((sent[0]?.init?.signal as AbortSignal).aborted).toBe(true);
  });

  it("asks for the folder to scan, as a browser has no folder picker", async () => {
    const { fetcher } = fakeFetch(() => new Response(""));
    await expect(createDevhostBridge("t", fetcher, () => "/home/me/code").pickFolder()).resolves.toBe("/home/me/code");
    await expect(createDevhostBridge("t", fetcher, never).pickFolder()).resolves.toBeNull();
  });

  it("keeps an unfinished event for the next part", () => {
    expect(splitEvents("data: a\n\ndata: b")).toEqual({ events: ["a"], rest: "data: b" });
    expect(splitEvents("data: x\ndata: y\n\n")).toEqual({ events: ["x\ny"], rest: "" });
  });
});
