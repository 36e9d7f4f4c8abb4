import { afterEach, describe, expect, test, vi } from "vitest";
import { LAST_ROOT_KEY } from "@/lib/storage";
import type { PageState } from "@/state/reducer";
import { bootPage, createPageSession, restoreSession, type PageSession } from "@/state/session";
import { createFakeBridge, deferred, installFakeBridge } from "@/test/fakeBridge";
import { documentOf, group } from "@/test/fixtures";
import { memoryStorage } from "@/test/pageHarness";
import { createRecordingNotify } from "@/test/recordingNotify";

let uninstall = () => {};
afterEach(() => {
  uninstall();
  vi.useRealTimers();
});

const project = group("/p/app", [".env"]);

/** A host whose folder "/p" holds one project with one file, "A=1". */
function installProjectBridge() {
  const bridge = createFakeBridge({
    commands: {
      scan_env_files: () => ({ rootPath: "/p", groups: [project] }),
      read_env_file: () => documentOf(project.envFiles[0]!, "A=1"),
    },
  });
  uninstall = installFakeBridge(bridge);
  return bridge;
}

function sessionWith(root: string | null) {
  const storage = memoryStorage(root === null ? {} : { [LAST_ROOT_KEY]: root });
  return createPageSession({ storage, notify: createRecordingNotify().notify });
}

/** Boots with a view whose loading the test settles; records the state the view is mounted on. */
function boot(session: PageSession, waitMs?: number) {
  const view = deferred<string>();
  const mounted: PageState[] = [];
  const booted = bootPage(
    session,
    () => view.promise,
    (loaded, given) => {
      expect(loaded).toBe("view");
      mounted.push(given.store.getState());
    },
    { waitMs, notices: () => () => {} },
  );
  return { view, mounted, booted };
}

describe("booting the page", () => {
  test("the remembered folder is scanned and its first file read before the view has loaded, and the view first draws them", async () => {
    const bridge = installProjectBridge();
    const { view, mounted, booted } = boot(sessionWith("/p"));
    await vi.waitFor(() => expect(bridge.calls.map((call) => call.cmd)).toContain("git_status"));
    expect(mounted).toEqual([]);
    // The file shown is asked for first; the background reading of every
    // file for the search comes after it.
    await vi.waitFor(() => expect(bridge.calls.map((call) => call.cmd)).toContain("read_env_files"));
    // The project's manifests (for "Read as") and the usage scan of its code are asked for in their own time.
    const asked = bridge.calls.map((call) => call.cmd).filter((cmd) => cmd !== "read_project_files" && cmd !== "find_usages");
    expect(asked).toEqual(["scan_env_files", "read_env_file", "git_status", "watch_files", "read_env_files"]);

    view.resolve("view");
    await booted;
    expect(mounted).toHaveLength(1);
    expect(mounted[0]!.rootPath).toBe("/p");
    expect(mounted[0]!.selectedFile?.absolutePath).toBe(project.envFiles[0]!.absolutePath);
    expect(mounted[0]!.document?.lines).toEqual(["A=1"]);
  });

  test("a scan still running when the wait is over leaves the view to show its progress", async () => {
    vi.useFakeTimers();
    const scan = deferred();
    uninstall = installFakeBridge(createFakeBridge({ commands: { scan_env_files: () => scan.promise } }));
    const { view, mounted, booted } = boot(sessionWith("/p"), 200);
    view.resolve("view");
    await vi.advanceTimersByTimeAsync(199);
    expect(mounted).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await booted;
    expect(mounted).toHaveLength(1);
    expect(mounted[0]!.rootPath).toBe("/p");
    expect(mounted[0]!.scanState).toBe("scanning");
  });

  test("a change to the restored file reported before the view has loaded is not lost", async () => {
    const bridge = installProjectBridge();
    const session = sessionWith("/p");
    const view = deferred<string>();
    const booted = bootPage(session, () => view.promise, () => {});
    await vi.waitFor(() => expect(session.store.getState().document).not.toBeNull());
    bridge.on("read_env_file", () => documentOf(project.envFiles[0]!, "A=2"));
    bridge.emitNotice({ type: "fileChanged", path: project.envFiles[0]!.absolutePath });
    await vi.waitFor(() => expect(session.store.getState().changedOnDisk).toBe(project.envFiles[0]!.absolutePath));
    view.resolve("view");
    await booted;
  });

  test("views that cannot be loaded fail the boot, so the entry can say so", async () => {
    uninstall = installFakeBridge(createFakeBridge());
    const mount = vi.fn();
    const failed = bootPage(sessionWith(null), () => Promise.reject(new Error("chunk missing")), mount, {
      notices: () => () => {},
    });
    await expect(failed).rejects.toThrow("chunk missing");
    expect(mount).not.toHaveBeenCalled();
  });

  test("with no folder remembered the view is mounted as soon as it loads, and nothing is sent", async () => {
    const bridge = createFakeBridge();
    uninstall = installFakeBridge(bridge);
    const { view, mounted, booted } = boot(sessionWith(null), 60_000);
    view.resolve("view");
    await booted;
    expect(mounted).toHaveLength(1);
    expect(mounted[0]!.rootPath).toBeNull();
    expect(bridge.calls).toEqual([]);
  });
});

describe("a change a view holds back", () => {
  test("is handed in before a handler reads the state or an action is applied, once", async () => {
    installProjectBridge();
    const session = sessionWith("/p");
    const { store, handlers } = session;
    await restoreSession(session);
    expect(store.getState().rawText).toBe("A=1");

    let handedIn = 0;
    const holdTyping = (text: string) =>
      store.hold(() => {
        handedIn++;
        handlers.applyRawText(text);
      });
    holdTyping("A=12");
    // Drawn as it was until someone acts on it.
    expect(store.getState().rawText).toBe("A=1");
    expect(store.current().rawText).toBe("A=12");
    expect(handedIn).toBe(1);
    store.current();
    expect(handedIn).toBe(1);

    holdTyping("A=123");
    store.dispatch({ type: "searchKeyTyped", searchKey: "A" });
    expect(store.getState()).toMatchObject({ rawText: "A=123", searchKey: "A" });
    expect(handedIn).toBe(2);
  });
});
