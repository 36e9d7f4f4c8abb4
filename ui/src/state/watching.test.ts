import { afterEach, describe, expect, test, vi } from "vitest";
import type { BridgeMessage } from "@/lib/bridge";
import { commandClient } from "@/lib/client";
import { translate } from "@/lib/i18n";
import { browserStorage } from "@/lib/storage";
import { createHandlers } from "@/state/handlers";
import { initialState } from "@/state/reducer";
import { statusLine } from "@/state/status";
import { createSearchKeeper } from "@/state/searchKeeper";
import { createPageStore } from "@/state/store";
import { followShownFiles } from "@/state/watching";
import { createFakeBridge, installFakeBridge } from "@/test/fakeBridge";
import { documentOf, group } from "@/test/fixtures";
import { createRecordingNotify } from "@/test/recordingNotify";

let uninstall = () => {};
afterEach(() => uninstall());

const app = group("/p/app", [".env", ".env.example", ".env.local"]);
const [env, example, local] = app.envFiles as [(typeof app.envFiles)[0], (typeof app.envFiles)[0], (typeof app.envFiles)[0]];

function setup() {
  const disk: Record<string, string> = {
    [env.absolutePath]: "A=1\n",
    [example.absolutePath]: "A=\n",
    [local.absolutePath]: "L=1\n",
  };
  const bridge = createFakeBridge({
    commands: {
      scan_env_files: () => ({ rootPath: "/p", groups: [app], skipped: [], skippedCount: 0 }),
      read_env_file: (message: BridgeMessage) => {
        const file = app.envFiles.find((candidate) => candidate.absolutePath === message.path)!;
        return documentOf(file, disk[file.absolutePath]!);
      },
      git_status: () => [],
      watch_files: () => [],
    },
  });
  uninstall = installFakeBridge(bridge);
  const store = createPageStore(initialState);
  const stop = followShownFiles(store, commandClient);
  const handlers = createHandlers({
    getState: store.getState,
    dispatch: store.dispatch,
    client: commandClient,
    notify: createRecordingNotify().notify,
    storage: browserStorage,
    t: translate,
    setSettingsOpen: () => {},
    setSearchOpen: () => {},
    search: createSearchKeeper(commandClient),
  });
  const watched = () => bridge.calls.filter((call) => call.cmd === "watch_files").map((call) => call.paths);
  return { bridge, store, handlers, disk, watched, stop };
}

describe("the files the host watches for the page", () => {
  test("are the open file, its example and the compared files, named again only when that set changes", async () => {
    const { store, handlers, watched, stop } = setup();
    await handlers.runScan("/p");
    await vi.waitFor(() => expect(store.getState().example?.lines).toBeTruthy());
    expect(watched().at(-1)).toEqual([env.absolutePath, example.absolutePath].sort());

    await handlers.loadCompareFiles();
    expect(watched().at(-1)).toEqual([env.absolutePath, example.absolutePath, local.absolutePath].sort());
    const named = watched().length;
    handlers.applyRawText("A=2\n"); // edits change nothing that is watched
    handlers.applyRawText("A=1\n");
    expect(watched()).toHaveLength(named);

    await handlers.openEnvFile(local);
    await vi.waitFor(() => expect(watched().at(-1)).toEqual([example.absolutePath, local.absolutePath]));
    stop();
  });

  test("a change of the example or of a compared file is read again; the open file's is asked about", async () => {
    const { store, handlers, disk } = setup();
    await handlers.runScan("/p");
    await handlers.loadCompareFiles();
    await vi.waitFor(() => expect(store.getState().example?.lines).toBeTruthy());

    disk[example.absolutePath] = "A=\nNEW=\n";
    handlers.noticeReceived({ type: "fileChanged", path: example.absolutePath });
    await vi.waitFor(() => expect(store.getState().example?.lines).toContain("NEW="));

    disk[local.absolutePath] = "L=2\n";
    handlers.noticeReceived({ type: "fileChanged", path: local.absolutePath });
    await vi.waitFor(() => expect(store.getState().compareFiles[local.absolutePath]?.[0]).toBe("L=2"));
    expect(store.getState().changedOnDisk).toBeNull();

    disk[env.absolutePath] = "A=outside\n";
    handlers.noticeReceived({ type: "fileChanged", path: env.absolutePath });
    await vi.waitFor(() => expect(store.getState().changedOnDisk).toBe(env.absolutePath));
  });

  test("a notice for the open file says what it holds now: the same bytes nothing, gone its sentence", async () => {
    const { store, handlers, bridge } = setup();
    await handlers.runScan("/p");
    handlers.noticeReceived({ type: "fileChanged", path: env.absolutePath });
    await vi.waitFor(() => expect(bridge.calls.filter((call) => call.path === env.absolutePath)).toHaveLength(2));
    expect(store.getState().changedOnDisk).toBeNull();

    bridge.on("read_env_file", () => {
      throw { type: "IoError", message: "No such file or directory (os error 2)", reason: "notFound" };
    });
    handlers.noticeReceived({ type: "fileChanged", path: env.absolutePath });
    await vi.waitFor(() => expect(statusLine(store.getState().statusMessage!, translate)).toBe(`${env.absolutePath} no longer exists.`));
    expect(store.getState().changedOnDisk).toBeNull();
    expect(store.getState().document).not.toBeNull(); // the text and its edits stay
  });
});
