import { afterEach, describe, expect, test, vi } from "vitest";
import type { BridgeMessage } from "@/lib/bridge";
import { commandClient } from "@/lib/client";
import { i18n, translate } from "@/lib/i18n";
import { textLines, joinLines } from "@/lib/lineModel";
import { setValue } from "@/lib/reading/writeBack";
import { browserStorage, LAST_ROOT_KEY } from "@/lib/storage";
import type { ScanResult } from "@/lib/types";
import { createHandlers } from "@/state/handlers";
import { initialState, type PageState } from "@/state/reducer";
import { statusLine } from "@/state/status";
import { createSearchKeeper } from "@/state/searchKeeper";
import { createPageStore } from "@/state/store";
import { createFakeBridge, deferred, installFakeBridge, type FakeBridgeOptions } from "@/test/fakeBridge";
import { documentOf, fileRef, group, hashOf } from "@/test/fixtures";
import { createRecordingNotify } from "@/test/recordingNotify";

let uninstall = () => {};
afterEach(() => {
  uninstall();
  localStorage.clear();
  void i18n.changeLanguage("en");
});

function setup(options: FakeBridgeOptions & { state?: Partial<PageState>; noBridge?: boolean } = {}) {
  const bridge = createFakeBridge(options);
  if (!options.noBridge) uninstall = installFakeBridge(bridge);
  const store = createPageStore({ ...initialState, ...options.state });
  const { notify, toasts } = createRecordingNotify();
  const settings: boolean[] = [];
  const handlers = createHandlers({
    getState: store.getState,
    dispatch: store.dispatch,
    client: commandClient,
    notify,
    storage: browserStorage,
    t: translate,
    setSettingsOpen: (open) => settings.push(open),
    setSearchOpen: () => {},
    search: createSearchKeeper(commandClient),
  });
  return { bridge, store, state: store.getState, toasts, settings, handlers };
}

/** The state with its status line as drawn in the current language. */
const drawn = (state: PageState) => ({
  ...state,
  statusMessage: state.statusMessage && statusLine(state.statusMessage, translate),
});

const appGroup = group("/p/app", [".env", ".env.local"]);
const apiGroup = group("/p/api", [".env"]);
const texts: Record<string, string> = {
  "/p/app/.env": "A=1\n# c\nB=2\n",
  "/p/app/.env.local": "LOCAL=1",
  "/p/api/.env": "API=1",
};
const files = [...appGroup.envFiles, ...apiGroup.envFiles];
const readFromDisk = (message: BridgeMessage) => {
  const file = files.find((candidate) => candidate.absolutePath === message.path);
  // The core's own answer for a file it no longer has: never shown.
  if (!file) throw { type: "IoError", message: "No such file or directory (os error 2)", reason: "notFound" };
  return documentOf(file, texts[file.absolutePath]!);
};
const scanAnswer = (groups = [appGroup, apiGroup], skipped: string[] = [], skippedCount = 0): ScanResult => ({
  rootPath: "/canonical/p",
  groups,
  skipped,
  skippedCount,
});

/** State with /p/app/.env open, as after a scan and open. */
function openState(text = texts["/p/app/.env"]!): Partial<PageState> {
  const file = appGroup.envFiles[0]!;
  const document = documentOf(file, text);
  return {
    rootPath: "/p",
    scanState: "done",
    groups: [appGroup, apiGroup],
    selectedGroupId: appGroup.id,
    selectedFile: file,
    document,
    originalLines: document.lines,
    rawText: text,
    savedText: text,
  };
}

describe("pickFolder and runScan", () => {
  test("a picked folder is stored, scanned, and its first file opened", async () => {
    const { bridge, state, toasts, handlers } = setup({
      pickFolder: "/p",
      commands: { scan_env_files: () => scanAnswer(), read_env_file: readFromDisk },
    });
    await handlers.pickFolder();
    expect(localStorage.getItem(LAST_ROOT_KEY)).toBe("/p");
    // Git is asked once for all files, beside the list rather than before it.
    expect(bridge.calls).toStrictEqual([
      { cmd: "scan_env_files", rootPath: "/p" },
      { cmd: "read_env_file", path: "/p/app/.env" },
      { cmd: "git_status", paths: ["/p/app/.env", "/p/app/.env.local", "/p/api/.env"] },
    ]);
    expect(toasts).toStrictEqual([
      { kind: "message", title: "Folder selected", description: "/p" },
      { kind: "success", title: "Scan complete", description: "Found 2 projects." },
    ]);
    expect(drawn(state())).toMatchObject({
      rootPath: "/p", // as picked, not the canonical root of the answer
      scanState: "done",
      selectedGroupId: appGroup.id,
      selectedFile: appGroup.envFiles[0],
      rawText: "A=1\n# c\nB=2\n",
      activeTab: "table",
      statusMessage: "Loaded .env",
    });
  });

  test("a dismissed or failing picker changes nothing and shows nothing", async () => {
    for (const pickFolder of [null, () => Promise.reject(new Error("portal gone"))]) {
      const { bridge, state, toasts, handlers } = setup({ pickFolder });
      await handlers.pickFolder();
      expect(bridge.pickFolderCalls).toBe(1);
      expect(bridge.calls).toEqual([]);
      expect(toasts).toEqual([]);
      expect(state()).toStrictEqual(initialState);
      expect(localStorage.getItem(LAST_ROOT_KEY)).toBeNull();
    }
  });

  test("a scan that finds nothing warns and keeps the old raw text", async () => {
    const { state, toasts, handlers } = setup({
      state: openState(),
      commands: { scan_env_files: () => scanAnswer([]) },
    });
    await handlers.runScan("/p");
    expect(toasts).toStrictEqual([{ kind: "warning", title: "No .env files found" }]);
    expect(drawn(state())).toMatchObject({
      statusMessage: "Found 0 projects.",
      selectedGroupId: null,
      selectedFile: null,
      document: null,
      rawText: "A=1\n# c\nB=2\n",
    });
  });

  test.each([
    [
      "one skipped folder, files elsewhere found",
      scanAnswer([appGroup], ["/p/locked"], 1),
      [
        { kind: "success", title: "Scan complete", description: "Found 1 project." },
        { kind: "warning", title: "1 folder could not be read and was skipped." },
      ],
    ],
    [
      "more skipped folders than listed, nothing found",
      scanAnswer([], Array.from({ length: 20 }, (_, i) => `/p/locked${i}`), 23),
      [
        { kind: "warning", title: "No .env files found" },
        { kind: "warning", title: "23 folders could not be read and were skipped." },
      ],
    ],
  ])("a scan with %s warns with the true count", async (_name, answer, expected) => {
    const { state, toasts, handlers } = setup({
      commands: { scan_env_files: () => answer, read_env_file: readFromDisk },
    });
    await handlers.runScan("/p");
    expect(toasts).toStrictEqual(expected);
    expect(state().groups).toStrictEqual(answer.groups);
    expect(state().selectedFile).toStrictEqual(answer.groups[0]?.envFiles[0] ?? null);
  });

  test("git's answer about the files of an earlier scan is dropped", async () => {
    const answers = [deferred<unknown>(), deferred<unknown>()];
    let asked = 0;
    const { state, handlers } = setup({
      commands: {
        scan_env_files: () => scanAnswer([apiGroup]),
        read_env_file: readFromDisk,
        git_status: () => answers[asked++]!.promise,
      },
    });
    await handlers.runScan("/p");
    await handlers.runScan("/p");
    const status = (state: string) => [{ path: "/p/api/.env", state, backupIgnored: true }];
    answers[1]!.resolve(status("untracked"));
    answers[0]!.resolve(status("tracked"));
    await Promise.all(answers.map((answer) => answer.promise));
    await Promise.resolve();
    expect(state().gitStatus).toStrictEqual({ "/p/api/.env": status("untracked")[0] });
  });

  test("a path git_status refused loses only its own badge", async () => {
    const tracked = { path: "/p/app/.env", state: "tracked", backupIgnored: false };
    const ignored = { path: "/p/api/.env", state: "ignored", backupIgnored: true };
    const { state, handlers } = setup({
      commands: {
        scan_env_files: () => scanAnswer(),
        read_env_file: readFromDisk,
        git_status: () => [tracked, { path: "/p/app/.env.local", error: { type: "PathNotAllowed" } }, ignored],
      },
    });
    await handlers.runScan("/p");
    await vi.waitFor(() => expect(state().gitStatus).toStrictEqual({ [tracked.path]: tracked, [ignored.path]: ignored }));
  });

  test("status reads Scanning while the scan runs", async () => {
    const pending = deferred<ScanResult>();
    const { state, handlers } = setup({ commands: { scan_env_files: () => pending.promise } });
    const scan = handlers.runScan("/p");
    expect(drawn(state())).toMatchObject({ scanState: "scanning", statusMessage: "Scanning for .env files..." });
    pending.resolve(scanAnswer([]));
    await scan;
    expect(state().scanState).toBe("done");
  });

  test.each([
    ["a folder that is gone", { type: "IoError", message: "No such file or directory (os error 2)", reason: "notFound" }, "The folder /p no longer exists. Choose another folder."],
    ["a root that is not a folder", { type: "InvalidRootPath" }, "The folder /p no longer exists. Choose another folder."],
    ["a bare string", "invalid args `rootPath` for command `scan_env_files`: secret", "/p: scan_env_files failed"],
    ["ScanCanceled", { type: "ScanCanceled" }, "Scan canceled."],
  ])("a scan failing with %s says why under the title, and keeps the old result", async (_name, failure, sentence) => {
    const before = openState();
    const { state, toasts, handlers } = setup({
      state: before,
      commands: {
        scan_env_files: () => {
          throw failure;
        },
      },
    });
    await handlers.runScan("/p");
    expect(toasts).toStrictEqual([{ kind: "error", title: "Scan failed", description: sentence }]);
    expect(drawn(state())).toStrictEqual({ ...initialState, ...before, scanState: "error", statusMessage: sentence });
  });

  test("a fault inside the page shows its own message", async () => {
    const { state, toasts, handlers } = setup({ noBridge: true });
    await handlers.runScan("/p");
    expect(drawn(state()).statusMessage).toBe("/p: Command bridge unavailable");
    expect(toasts).toStrictEqual([{ kind: "error", title: "Scan failed", description: "/p: Command bridge unavailable" }]);
  });

  test("toasts are made in the current language; the status line follows a later change", async () => {
    i18n.changeLanguage("de");
    const { state, toasts, handlers } = setup({
      commands: {
        scan_env_files: () => {
          throw { type: "InvalidRootPath" };
        },
      },
    });
    await handlers.runScan("/p");
    expect(drawn(state()).statusMessage).toBe("Der Ordner /p existiert nicht mehr. Wähle einen anderen Ordner.");
    expect(toasts).toStrictEqual([
      { kind: "error", title: "Scan fehlgeschlagen", description: "Der Ordner /p existiert nicht mehr. Wähle einen anderen Ordner." },
    ]);
    i18n.changeLanguage("es");
    expect(drawn(state()).statusMessage).toBe("La carpeta /p ya no existe. Elige otra carpeta.");
  });
});

describe("stopScan", () => {
  test("outcomes apply in the order they arrive", async () => {
    const scan = deferred<ScanResult>();
    const { state, toasts, handlers } = setup({
      commands: { scan_env_files: () => scan.promise, cancel_scan: () => null },
    });
    const running = handlers.runScan("/p");
    await handlers.stopScan();
    expect(drawn(state())).toMatchObject({ scanState: "idle", statusMessage: "Scan canceled." });
    scan.reject({ type: "ScanCanceled" });
    await running;
    expect(drawn(state())).toMatchObject({ scanState: "error", statusMessage: "Scan canceled." });
    expect(toasts).toStrictEqual([{ kind: "error", title: "Scan failed", description: "Scan canceled." }]);
  });

  test("a failed cancel request leaves the scan's state alone", async () => {
    const { state, handlers } = setup({
      state: { scanState: "scanning", statusMessage: { key: "scanningStatus" } },
      noBridge: true,
    });
    const before = state();
    await handlers.stopScan();
    expect(state()).toBe(before);
  });
});

describe("selectGroup and openEnvFile", () => {
  test("selecting a group opens its first file", async () => {
    const { bridge, state, handlers } = setup({ state: openState(), commands: { read_env_file: readFromDisk } });
    await handlers.selectGroup(apiGroup);
    expect(bridge.calls).toStrictEqual([{ cmd: "read_env_file", path: "/p/api/.env" }]);
    expect(state()).toMatchObject({ selectedGroupId: apiGroup.id, selectedFile: apiGroup.envFiles[0], rawText: "API=1" });
  });

  test("a group without files only changes the selection", async () => {
    const { bridge, state, handlers } = setup({ state: openState() });
    await handlers.selectGroup(group("/p/empty", []));
    expect(bridge.calls).toEqual([]);
    expect(state().selectedGroupId).toBe("id:/p/empty");
    expect(state().selectedFile).toBe(appGroup.envFiles[0]);
  });

  test("a file of another project that cannot be read, once the edits are discarded, is the open file, shown as unreadable, without a toast", async () => {
    const edited = { ...openState(), rawText: "A=1\nEDIT=1" };
    const { state, toasts, handlers } = setup({ state: edited, commands: { read_env_file: readFromDisk } });
    const gone = group("/p/gone", [".env"]);
    const selecting = handlers.selectGroup(gone);
    handlers.answerQuestion("discard");
    await selecting;
    expect(toasts).toEqual([]);
    const sentence = `${gone.envFiles[0]!.absolutePath} no longer exists.`;
    expect(drawn(state())).toMatchObject({
      selectedGroupId: gone.id,
      selectedFile: gone.envFiles[0],
      document: null,
      rawText: "",
      savedText: "",
      statusMessage: sentence,
    });
    expect(state().unreadable?.file).toBe(gone.envFiles[0]);
  });

  test("the descriptor from the list is kept, not the one in the answer", async () => {
    const listed = fileRef("/p/app/.env", { size: 1 });
    const { state, handlers } = setup({ commands: { read_env_file: readFromDisk } });
    await handlers.openEnvFile(listed);
    expect(state().selectedFile).toBe(listed);
    expect(drawn(state()).statusMessage).toBe("Loaded .env");
  });
});

describe("applyLines and applyRawText", () => {
  test("without an open document only the raw text can change", () => {
    const { state, handlers } = setup();
    handlers.applyLines(textLines("A=1"));
    expect(state()).toStrictEqual(initialState);
    handlers.applyRawText("A=1\r\n");
    expect(state()).toStrictEqual({ ...initialState, rawText: "A=1\r\n" });
  });

  test("table edits rebuild the text; raw edits keep it as typed and parse it", () => {
    const { state, handlers } = setup({ state: openState() });
    handlers.applyLines(setValue(state().document!.lines, "B", "9", "node")!.lines);
    expect(state().rawText).toBe("A=1\n# c\nB=9\n");
    handlers.applyRawText("A=1\r\nC=3");
    expect(state().rawText).toBe("A=1\r\nC=3");
    expect(state().document!.lines).toStrictEqual(textLines("A=1\r\nC=3"));
  });
});

describe("edits from the table", () => {
  test("a rename changes every assignment of the key and keeps what each line holds", () => {
    const { state, handlers } = setup({ state: openState("A=x\nexport A = 'y' # z\nB=1\n") });
    expect(handlers.renameVariable("A", "C")).toBe("done");
    expect(state().rawText).toBe("C=x\nexport C = 'y' # z\nB=1\n");
  });

  test("a value, a removal, an added variable and a fix with its undo each change the document once", () => {
    const { state, handlers } = setup({ state: openState("A=1\nA=2\nB=2\n") });
    expect(handlers.setVariableValue("B", "new value")).toBe("done");
    expect(state().rawText).toBe("A=1\nA=2\nB=new value\n");
    handlers.removeVariable("B");
    expect(handlers.addNewVariable("C", "3")).toBe(true);
    expect(state().rawText).toBe("A=1\nA=2\nC=3\n");
    const before = state().document!.lines;
    expect(handlers.fixProblem("keepLast", { severity: "warning", check: "duplicate", line: 0, key: "A", count: 2, lastLine: 1 })).toBe(true);
    expect(state().rawText).toBe("A=2\nC=3\n");
    handlers.undoFix();
    expect(state().document!.lines).toBe(before);
  });
});

describe("saveFile", () => {
  test.each([
    [true, "Added: 1, Updated: 2, Removed: 0 (the previous version is kept in History)."],
    [false, "Added: 1, Updated: 2, Removed: 0."],
  ])("keep history %s: writes the raw text and reports the counts", async (keepHistory, description) => {
    const { bridge, state, toasts, handlers } = setup({
      state: { ...openState(), keepHistory, versionsKept: 7 },
      commands: { write_env_file: () => null },
    });
    handlers.applyRawText("A=2\n# c\nB=3\nNEW=x\n");
    const lines = state().document!.lines;
    await handlers.saveFile();
    expect(bridge.calls).toStrictEqual([
      {
        cmd: "write_env_file",
        path: "/p/app/.env",
        content: "A=2\n# c\nB=3\nNEW=x\n",
        options: { createBackup: false, keepHistory, versionsKept: 7 },
        expectedHash: hashOf(texts["/p/app/.env"]!),
      },
    ]);
    expect(state().originalLines).toBe(lines);
    expect(drawn(state()).statusMessage).toBe("File saved.");
    expect(toasts).toStrictEqual([{ kind: "success", title: "File saved", description }]);
  });

  test("a save without variable changes still writes and says so", async () => {
    const { bridge, toasts, handlers } = setup({ state: openState(), commands: { write_env_file: () => null } });
    handlers.applyRawText("# only a comment changed\nA=1\n# c\nB=2\n");
    await handlers.saveFile();
    expect(bridge.calls).toHaveLength(1);
    expect(toasts).toStrictEqual([
      { kind: "success", title: "File saved", description: "No variable changed; only how the file is written." },
    ]);
    // Saved, nothing to write: nothing is written, and the toast says so.
    await handlers.saveFile();
    expect(bridge.calls).toHaveLength(1);
    expect(toasts.at(-1)).toStrictEqual({ kind: "message", title: "No changes to save" });
  });

  test("edits made during the write still count as changes afterwards", async () => {
    const write = deferred<null>();
    const { state, handlers } = setup({ state: openState(), commands: { write_env_file: () => write.promise } });
    handlers.applyRawText("A=2\n");
    const saving = handlers.saveFile();
    handlers.applyRawText("A=3\n");
    write.resolve(null);
    await saving;
    expect(joinLines(state().originalLines)).toBe("A=2\n");
    expect(state().rawText).toBe("A=3\n");
  });

  test("a save that completes after another file was opened leaves that file's base alone", async () => {
    const write = deferred<null>();
    const { state, toasts, handlers } = setup({
      state: openState(),
      commands: { write_env_file: () => write.promise, read_env_file: readFromDisk },
    });
    handlers.applyRawText("A=2\n");
    const saving = handlers.saveFile();
    const opening = handlers.openEnvFile(apiGroup.envFiles[0]!);
    handlers.answerQuestion("discard");
    await opening;
    const otherBase = state().originalLines;
    write.resolve(null);
    await saving;
    expect(state().originalLines).toBe(otherBase);
    expect(drawn(state()).statusMessage).toBe("File saved.");
    expect(toasts).toStrictEqual([{ kind: "success", title: "File saved", description: "Added: 0, Updated: 1, Removed: 1 (the previous version is kept in History)." }]);
  });

  test("a failed write keeps everything and says why, with the path", async () => {
    const { state, toasts, handlers } = setup({
      state: openState(),
      commands: {
        write_env_file: () => {
          throw { type: "IoError", message: "No space left on device (os error 28)", reason: "noSpace" };
        },
      },
    });
    handlers.applyRawText("A=2\n");
    const before = state();
    await handlers.saveFile();
    const sentence = `There is no space left to save ${before.selectedFile!.absolutePath}. Free some space, then save again.`;
    expect(drawn(state())).toStrictEqual({ ...before, statusMessage: sentence });
    expect(toasts).toStrictEqual([{ kind: "error", title: "Save failed", description: sentence }]);
  });

  test("nothing is sent while no file is open", async () => {
    const { bridge, toasts, handlers } = setup({ state: { rawText: "A=1" } });
    await handlers.saveFile();
    expect(bridge.calls).toEqual([]);
    expect(toasts).toEqual([]);
  });
});

describe("revertFile", () => {
  test("reads the file again, dropping edits and returning to the table", async () => {
    const { state, handlers } = setup({ state: { ...openState(), activeTab: "diff" }, commands: { read_env_file: readFromDisk } });
    handlers.applyRawText("A=2\n");
    const reverting = handlers.revertFile();
    expect(state().question).toEqual({ kind: "revert", fileName: ".env" });
    handlers.answerQuestion("discard");
    await reverting;
    expect(drawn(state())).toMatchObject({ rawText: "A=1\n# c\nB=2\n", activeTab: "table", statusMessage: "Loaded .env" });
  });

  test("asks nothing without edits; Cancel keeps the edits and reads nothing", async () => {
    const { state, handlers, bridge } = setup({ state: openState(), commands: { read_env_file: readFromDisk } });
    await handlers.revertFile();
    expect(state().question).toBeNull();
    expect(bridge.calls.map((call) => call.cmd)).toEqual(["read_env_file"]);

    handlers.applyRawText("A=2\n");
    const reverting = handlers.revertFile();
    handlers.answerQuestion("cancel");
    await reverting;
    expect(drawn(state())).toMatchObject({ rawText: "A=2\n", question: null });
    expect(bridge.calls).toHaveLength(1);
  });

  test("a failed read keeps the edits", async () => {
    const { state, handlers } = setup({ state: openState(), noBridge: true });
    handlers.applyRawText("A=2\n");
    const reverting = handlers.revertFile();
    handlers.answerQuestion("discard");
    await reverting;
    expect(drawn(state())).toMatchObject({
      rawText: "A=2\n",
      statusMessage: `${state().selectedFile!.absolutePath}: Command bridge unavailable`,
    });
  });
});

describe("clearSavedFolder", () => {
  test("forgets the folder and the open file, keeps the switches, closes settings", async () => {
    localStorage.setItem(LAST_ROOT_KEY, "/p");
    localStorage.setItem("tessary:language", "ja");
    const kept = { scanState: "scanning", activeTab: "raw", maskValues: false, keepHistory: false, versionsKept: 3 } as const;
    const { bridge, state, settings, handlers } = setup({ state: { ...openState(), ...kept, searchKey: "db" } });
    await handlers.clearSavedFolder();
    expect(localStorage.getItem(LAST_ROOT_KEY)).toBeNull();
    expect(localStorage.getItem("tessary:language")).toBe("ja");
    expect(state()).toStrictEqual({ ...initialState, ...kept });
    expect(settings).toEqual([false]);
    expect(bridge.calls).toEqual([]);
  });
});
