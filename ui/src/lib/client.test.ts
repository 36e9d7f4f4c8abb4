import { afterEach, describe, expect, test } from "vitest";
import {
  cancelScan,
  CommandError,
  invokeCommand,
  openFolderDialog,
  readEnvFile,
  scanEnvFiles,
  writeEnvFile,
} from "@/lib/client";
import { createFakeBridge, installFakeBridge } from "@/test/fakeBridge";

let uninstall = () => {};
afterEach(() => uninstall());

describe("command client", () => {
  test("the four wrappers send their command names and argument records", async () => {
    const bridge = createFakeBridge({
      commands: {
        scan_env_files: () => ({ rootPath: "/real", groups: [] }),
        read_env_file: () => ({ file: {}, lines: [] }),
        write_env_file: () => null,
        cancel_scan: () => null,
      },
    });
    uninstall = installFakeBridge(bridge);
    await expect(scanEnvFiles("/p")).resolves.toEqual({ rootPath: "/real", groups: [] });
    await expect(readEnvFile("/p/.env")).resolves.toEqual({ file: {}, lines: [] });
    await expect(writeEnvFile("/p/.env", "A=1\n", { createBackup: true })).resolves.toBeUndefined();
    await expect(cancelScan()).resolves.toBeUndefined();
    expect(bridge.calls).toStrictEqual([
      { cmd: "scan_env_files", rootPath: "/p" },
      { cmd: "read_env_file", path: "/p/.env" },
      { cmd: "write_env_file", path: "/p/.env", content: "A=1\n", options: { createBackup: true } },
      { cmd: "cancel_scan" },
    ]);
  });

  test.each([
    ["an AppError object", { type: "IoError", message: "Permission denied (os error 13)", reason: "permissionDenied" }],
    ["a bare string", "invalid args `path` for command `read_env_file`: ..."],
    ["null", null],
  ])("a failure answered with %s rejects with CommandError carrying it", async (_name, value) => {
    uninstall = installFakeBridge(createFakeBridge({ commands: { read_env_file: () => Promise.reject(value) } }));
    const failure = await readEnvFile("/p/.env").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(CommandError);
    expect((failure as CommandError).value).toStrictEqual(value);
  });

  test("a fault inside the page keeps its own Error", async () => {
    await expect(invokeCommand("cancel_scan")).rejects.toThrow(new Error("Command bridge unavailable"));
    await expect(openFolderDialog()).rejects.toThrow("Command bridge unavailable");
    const broken = new TypeError("postMessage is not a function");
    uninstall = installFakeBridge(createFakeBridge({ commands: { cancel_scan: () => Promise.reject(broken) } }));
    await expect(cancelScan()).rejects.toBe(broken);
  });

  test.each([
    ["/home/me/proj", "/home/me/proj"],
    [null, null],
    ["", null],
  ])("folder picker answering %j gives %j", async (answer, path) => {
    const bridge = createFakeBridge({ pickFolder: answer });
    uninstall = installFakeBridge(bridge);
    await expect(openFolderDialog()).resolves.toBe(path);
    expect(bridge.pickFolderCalls).toBe(1);
    expect(bridge.calls).toEqual([]);
  });
});
