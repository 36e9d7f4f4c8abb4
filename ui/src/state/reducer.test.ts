import { describe, expect, test } from "vitest";
import { textLines } from "@/lib/lineModel";
import { appReducer, BURST_MS, initialState, type PageAction, type PageState } from "@/state/reducer";
import { documentOf, fileRef, group } from "@/test/fixtures";

const file = fileRef("/p/app/.env");
const doc = documentOf(file, "A=1\n# c\nexport  B = 2");
const withDocument: PageState = {
  ...initialState,
  rootPath: "/p",
  groups: [group("/p/app", [".env"])],
  selectedGroupId: "id:/p/app",
  selectedFile: file,
  document: doc,
  originalLines: doc.lines,
  rawText: "A=1\n# c\nexport  B = 2",
  activeTab: "diff",
  statusMessage: { text: "old" },
  gitStatus: { [file.absolutePath]: { path: file.absolutePath, state: "tracked", backupIgnored: true } },
  example: { forPath: file.absolutePath, file: fileRef("/p/app/.env.example"), lines: textLines("A=") },
  compareFiles: { "/p/app/.env.local": textLines("L=1") },
};
const cleared = { gitStatus: {}, example: null, compareFiles: {} };
const statuses = [{ path: "/p/a/.env", state: "untracked", backupIgnored: false } as const];
const groups = [group("/p/a", [".env"]), group("/p/b", [".env", ".env.local"])];
const editedLines = textLines("A=2\nC=3");

describe("appReducer", () => {
  test("every start has values hidden, backups off, the table tab and no folder", () => {
    expect(initialState).toMatchObject({ maskValues: true, keepHistory: true, versionsKept: 50, activeTab: "table", rootPath: null });
  });

  test.each<[string, PageState, PageAction, Partial<PageState>]>([
    ["maskChosen", initialState, { type: "maskChosen", masked: false }, { maskValues: false }],
    ["searchKeyTyped", initialState, { type: "searchKeyTyped", searchKey: "db" }, { searchKey: "db" }],
    [
      "fileReadFailed says why and shows the project of the file still open",
      { ...withDocument, selectedGroupId: "id:/p/b" },
      { type: "fileReadFailed", status: { text: "gone" }, openGroupId: "id:/p/app" },
      { statusMessage: { text: "gone" }, selectedGroupId: "id:/p/app" },
    ],
    ["fileReadFailed with no file open", initialState, { type: "fileReadFailed", status: { text: "gone" }, openGroupId: null }, { statusMessage: { text: "gone" } }],
    [
      "changedFileUnreadable says why and drops the offer to reload",
      { ...withDocument, changedOnDisk: file.absolutePath },
      { type: "changedFileUnreadable", status: { text: "gone" } },
      { changedOnDisk: null, statusMessage: { text: "gone" } },
    ],
    [
      "folderForgotten clears everything of the folder but the switches, the tab, the progress and the loaders",
      { ...withDocument, maskValues: false, keepHistory: false, versionsKept: 9, scanState: "done", readAs: { "/p/app": "node" } },
      { type: "folderForgotten" },
      { ...initialState, maskValues: false, keepHistory: false, versionsKept: 9, scanState: "done", readAs: { "/p/app": "node" }, activeTab: "diff" },
    ],
    ["scanStart", withDocument, { type: "scanStart" }, { scanState: "scanning", statusMessage: { key: "scanningStatus" } }],
    [
      "scanSuccess selects the first group and closes the file, keeping lines and text",
      withDocument,
      { type: "scanSuccess", groups },
      { groups, selectedGroupId: "id:/p/a", selectedFile: null, document: null, scanState: "done", statusMessage: { key: "scanSuccessDescription", values: { count: 2 } }, ...cleared },
    ],
    [
      "scanSuccess with no groups",
      withDocument,
      { type: "scanSuccess", groups: [] },
      { groups: [], selectedGroupId: null, selectedFile: null, document: null, scanState: "done", statusMessage: { key: "scanSuccessDescription", values: { count: 0 } }, ...cleared },
    ],
    ["scanError", withDocument, { type: "scanError", message: { key: "scanErrorToast" } }, { scanState: "error", statusMessage: { key: "scanErrorToast" } }],
    ["scanCanceled", withDocument, { type: "scanCanceled" }, { scanState: "idle", statusMessage: { key: "scanCanceledStatus" } }],
    [
      "openFileSuccess takes the descriptor given, not the document's",
      initialState,
      { type: "openFileSuccess", file: fileRef("/p/x/.env.local"), document: doc },
      {
        selectedFile: fileRef("/p/x/.env.local"),
        document: doc,
        originalLines: doc.lines,
        rawText: "A=1\n# c\nexport  B = 2",
        savedText: "A=1\n# c\nexport  B = 2",
        activeTab: "table",
        statusMessage: { key: "loadedStatus", values: { file: ".env.local" } },
      },
    ],
    [
      "documentEdited by lines rebuilds the raw text, the content before it a step back",
      withDocument,
      { type: "documentEdited", origin: "edit", lines: editedLines, at: 5 },
      {
        document: { ...doc, lines: editedLines },
        rawText: "A=2\nC=3",
        history: { undo: [{ lines: doc.lines, rawText: withDocument.rawText }], redo: [], burst: null, at: 5 },
      },
    ],
    ["documentEdited without a document", initialState, { type: "documentEdited", origin: "edit", lines: editedLines }, {}],
    [
      "documentEdited in the raw text keeps the text as typed and takes the lines",
      withDocument,
      { type: "documentEdited", origin: "edit", rawText: "A=2\r\nC=3", lines: editedLines, burst: "raw", at: 5 },
      {
        rawText: "A=2\r\nC=3",
        document: { ...doc, lines: editedLines },
        history: { undo: [{ lines: doc.lines, rawText: withDocument.rawText }], redo: [], burst: "raw", at: 5 },
      },
    ],
    [
      "documentEdited without a document takes the raw text only",
      initialState,
      { type: "documentEdited", origin: "edit", rawText: "A=1", lines: editedLines },
      { rawText: "A=1" },
    ],
    [
      "gitStatusSuccess replaces the statuses, by path",
      withDocument,
      { type: "gitStatusSuccess", statuses },
      { gitStatus: { "/p/a/.env": statuses[0] } },
    ],
    [
      "exampleRead replaces the example read before",
      { ...withDocument, example: null },
      { type: "exampleRead", example: { forPath: "/p/a/.env", file: fileRef("/p/a/.env.dist"), lines: null } },
      { example: { forPath: "/p/a/.env", file: fileRef("/p/a/.env.dist"), lines: null } },
    ],
    ["compareFilesRead", withDocument, { type: "compareFilesRead", files: { "/p/x": null } }, { compareFiles: { "/p/x": null } }],
    ["an unknown action", withDocument, { type: "bogus" } as unknown as PageAction, {}],
  ])("%s", (_name, before, action, changed) => {
    const snapshot = structuredClone(before);
    const after = appReducer(before, action);
    expect(after).toStrictEqual({ ...before, ...changed });
    expect(before).toStrictEqual(snapshot);
    if (Object.keys(changed).length > 0) expect(after).not.toBe(before);
    // Fields the action leaves alone are carried over as the same values.
    for (const key of Object.keys(before) as (keyof PageState)[]) {
      if (!(key in changed)) expect(after[key]).toBe(before[key]);
    }
  });
});

describe("the open file's history of edits", () => {
  const edit = (state: PageState, text: string, extra: Partial<Extract<PageAction, { type: "documentEdited" }>> = {}) =>
    appReducer(state, { type: "documentEdited", origin: "edit", lines: textLines(text), at: 1000, ...extra });
  const back = (state: PageState, origin: "undo" | "redo") => {
    const steps = state.history[origin];
    const step = steps[steps.length - 1]!;
    return appReducer(state, { type: "documentEdited", origin, lines: step.lines, rawText: step.rawText });
  };

  test("keys of one burst close together are one step; undo and redo walk the steps; a new edit drops what was undone", () => {
    let state = edit(withDocument, "A=1\nB=1", { burst: "value:B" });
    state = edit(state, "A=1\nB=12", { burst: "value:B", at: 1000 + BURST_MS - 1 });
    state = edit(state, "A=1\nB=123", { burst: "value:B", at: 1000 + 3 * BURST_MS });
    state = edit(state, "A=9\nB=123", { burst: "value:A", at: 1000 + 3 * BURST_MS });
    expect(state.history.undo.map((step) => step.rawText)).toEqual([withDocument.rawText, "A=1\nB=12", "A=1\nB=123"]);

    state = back(back(state, "undo"), "undo");
    expect(state.rawText).toBe("A=1\nB=12");
    state = back(state, "redo");
    expect(state.rawText).toBe("A=1\nB=123");
    expect(state.history.redo.map((step) => step.rawText)).toEqual(["A=9\nB=123"]);
    state = back(back(state, "undo"), "undo");
    expect(state.history.undo).toEqual([]);
    expect(state.rawText).toBe(withDocument.rawText);
    expect(state.document!.lines).toBe(doc.lines);

    state = edit(state, "Z=1");
    expect(state.history.redo).toEqual([]);
  });

  test("opening a file starts a new history; a save keeps it, and what is typed after it is a step of its own", () => {
    const edited = edit(withDocument, "A=2", { burst: "value:A" });
    const saved = appReducer(edited, {
      type: "saveSuccess",
      path: file.absolutePath,
      lines: edited.document!.lines,
      text: edited.rawText,
      contentHash: "sha256:x",
      statusMessage: { key: "fileSavedStatus" },
    });
    expect(saved.history.undo).toBe(edited.history.undo);
    // The same field typed into at once after the save: undo stops at what was saved.
    const typedOn = edit(saved, "A=23", { burst: "value:A", at: 1001 });
    expect(typedOn.history.undo.map((step) => step.rawText)).toEqual([withDocument.rawText, "A=2"]);
    expect(appReducer(edited, { type: "openFileSuccess", file, document: doc }).history.undo).toEqual([]);
  });
});
