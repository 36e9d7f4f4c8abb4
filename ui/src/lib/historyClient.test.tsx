// The history's commands and save options as the client sends them.
import { afterEach, describe, expect, it } from "vitest";

import {
  CommandError,
  deleteHistoryVersion,
  failureReason,
  listHistory,
  readHistoryVersion,
  writeEnvFile,
} from "@/lib/client";
import { createFakeBridge, fakeHistory, installFakeBridge } from "@/test/fakeBridge";

let remove = () => {};
afterEach(() => remove());

describe("history client", () => {
  it("sends the history's save options only when given", async () => {
    const bridge = createFakeBridge({ commands: { write_env_file: () => null } });
    remove = installFakeBridge(bridge);
    await writeEnvFile("/p/.env", "A=1\n", { createBackup: false });
    await writeEnvFile("/p/.env", "A=1\n", { createBackup: false, keepHistory: true, versionsKept: 7, replaceReadOnly: true });
    expect(bridge.calls.map((call) => call.options)).toEqual([
      { createBackup: false },
      { createBackup: false, keepHistory: true, versionsKept: 7, replaceReadOnly: true },
    ]);
  });

  it("lists, reads and deletes versions by the ids the listing gave", async () => {
    const history = fakeHistory();
    const first = history.keep("/p/.env", "A=1\n", 1000);
    history.keep("/p/.env", "A=2\n", 2000);
    const bridge = createFakeBridge({ commands: history.handlers });
    remove = installFakeBridge(bridge);

    const listing = await listHistory("/p/.env");
    expect(listing.versions.map((v) => v.keptAt)).toEqual([2000, 1000]);
    expect((await readHistoryVersion("/p/.env", first)).text).toBe("A=1\n");
    expect((await deleteHistoryVersion("/p/.env", first)).versions).toHaveLength(1);
    const missing = await readHistoryVersion("/p/.env", first).catch((failure: unknown) => failure);
    expect(missing).toBeInstanceOf(CommandError);
    expect(failureReason(missing)).toBe("notFound");
    expect(bridge.calls[1]).toEqual({ cmd: "read_history_version", path: "/p/.env", versionId: first });
  });

  it("tells a failure's reason, and none for other throws", () => {
    expect(failureReason(new CommandError("write_env_file", { type: "IoError", message: "x", reason: "historyUnavailable", cause: "noSpace" }))).toBe(
      "historyUnavailable",
    );
    expect(failureReason(new CommandError("write_env_file", "bad args"))).toBeUndefined();
    expect(failureReason(new Error("x"))).toBeUndefined();
  });
});
