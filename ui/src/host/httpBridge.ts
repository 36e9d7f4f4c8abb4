// The bridge of a page served by the development host (tessary-devhost).
// The host's token comes in the fragment of the address it prints
// ("#token=..."), which the browser never sends anywhere; every request
// carries it as a Bearer header. Not a cookie: a cookie for 127.0.0.1 goes to
// every server on that address, whatever its port, and could be replayed.

import type { BridgeMessage, TessaryBridge } from "@/lib/bridge";

export const INVOKE_PATH = "/invoke";
export const EVENTS_PATH = "/events";

/** The token in an address fragment such as "#token=abc", or null. */
export function tokenFromFragment(hash: string): string | null {
  const token = new URLSearchParams(hash.replace(/^#/, "")).get("token");
  return token ? token : null;
}

/** The "data" of each complete server-sent event in `text`, and the unfinished rest. */
export function splitEvents(text: string): { events: string[]; rest: string } {
  const blocks = text.replace(/\r\n?/g, "\n").split("\n\n");
  const rest = blocks.pop() ?? "";
  const events: string[] = [];
  for (const block of blocks) {
    const data = block
      .split("\n")
      .filter((line) => line.startsWith("data:"))
      .map((line) => line.slice(5).replace(/^ /, ""));
    if (data.length > 0) events.push(data.join("\n"));
  }
  return { events, rest };
}

type Fetch = typeof fetch;

/**
 * A bridge over the devhost's HTTP interface. `ask` stands in for the native
 * folder picker, which a browser page does not have: it asks for the path.
 */
export function createDevhostBridge(token: string, fetcher: Fetch, ask: (question: string) => string | null): TessaryBridge {
  const authorization = { Authorization: `Bearer ${token}` };

  async function invoke(message: BridgeMessage): Promise<unknown> {
    const response = await fetcher(INVOKE_PATH, {
      method: "POST",
      headers: { ...authorization, "Content-Type": "application/json" },
      body: JSON.stringify(message),
    });
    const text = await response.text();
    // 200 and 400 carry the command's answer; anything else is the host's refusal.
    if (response.status !== 200 && response.status !== 400) throw `the development host answered ${response.status}`;
    const value: unknown = JSON.parse(text);
    if (response.status === 400) throw value;
    return value;
  }

  function onNotice(listener: (noticeJsonText: string) => void): () => void {
    const stop = new AbortController();
    void (async () => {
      try {
        const response = await fetcher(EVENTS_PATH, { headers: authorization, signal: stop.signal });
        const reader = response.body?.getReader();
        if (!response.ok || !reader) return;
        const decoder = new TextDecoder();
        let pending = "";
        for (;;) {
          const { done, value } = await reader.read();
          if (done) return;
          const { events, rest } = splitEvents(pending + decoder.decode(value, { stream: true }));
          pending = rest;
          events.forEach(listener);
        }
      } catch {
        // ended by the page or by the host: no more notices
      }
    })();
    return () => stop.abort();
  }

  return {
    invoke,
    pickFolder: () => Promise.resolve(ask("Folder to scan")),
    onNotice,
  };
}
