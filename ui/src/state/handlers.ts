// User gestures as asynchronous handlers: each issues its commands, waits,
// then applies its own outcome through actions and toasts. Outcomes are
// applied in the order they arrive. The one guard is over unsaved edits: a
// gesture that would replace an edited document first asks the user, and a
// save only writes over the bytes the page last read or wrote.

import type { CloseQuestionTexts } from "@/lib/bridge";
import type { CommandClient } from "@/lib/client";
import { isFileChanged } from "@/lib/client";
import { contentHash } from "@/lib/contentHash";
import { exampleFileOf } from "@/lib/exampleFile";
import type { Translate } from "@/lib/i18n";
import { parseText, reparseText, withLineEnding, type ParsedText } from "@/lib/lineModel";
import { storeLoaderChoices } from "@/lib/projectLoader";
import type { LoaderId } from "@/lib/reading/reading";
import { failureText } from "@/lib/failures";
import type { Notify } from "@/lib/notify";
import { BACKUP_KEY, LAST_ROOT_KEY, type KeyValueStorage } from "@/lib/storage";
import type { EnvFileRef, EnvLine, FileChangedNotice, GitFileStatus, ProjectGroup } from "@/lib/types";
import type { PageAction, PageState, Question } from "@/state/reducer";
import { changeList, isDirty, openLoader, selectedGroup } from "@/state/selectors";

export interface HandlerDeps {
  /** The state as of now (after every action dispatched so far). */
  getState(): PageState;
  dispatch(action: PageAction): void;
  client: CommandClient;
  notify: Notify;
  storage: KeyValueStorage;
  t: Translate;
  setSettingsOpen(open: boolean): void;
}

export interface Handlers {
  pickFolder(): Promise<void>;
  runScan(rootPath: string): Promise<void>;
  stopScan(): Promise<void>;
  selectGroup(group: ProjectGroup): Promise<void>;
  openEnvFile(file: EnvFileRef): Promise<void>;
  applyLines(lines: EnvLine[]): void;
  applyRawText(text: string): void;
  saveFile(): Promise<void>;
  revertFile(): Promise<void>;
  clearSavedFolder(): Promise<void>;
  /** The user's answer to the question shown; closing it any other way is "cancel". */
  answerQuestion(answer: Answer): void;
  /** Removes what interrupted saves left beside the open file. */
  removeLeftoverTemps(): Promise<void>;
  /** A notice from the native side: the open file's is shown; the example and compared files are read again. */
  noticeReceived(notice: FileChangedNotice): void;
  /** Reads the changed file again, asking first when there are unsaved edits. */
  reloadChangedFile(): Promise<void>;
  dismissChangeNotice(): void;
  /** Reads the other files of the selected group for the Compare tab. */
  loadCompareFiles(): Promise<void>;
  /** Gives the host the texts of its question when the window closes with edits. */
  offerCloseQuestion(texts: CloseQuestionTexts): void;
  /** Reads a project folder's files as `loader` does from now on, and remembers the choice. */
  chooseLoader(folder: string, loader: LoaderId): void;
  /** Scans the remembered folder again, keeping the open file and its edits. */
  rescan(): Promise<void>;
  /** Whether saves keep a backup; remembered for the next start. */
  chooseBackup(on: boolean): void;
}

/** Answers to the discard question ("save", "discard") and the conflict question ("reload", "overwrite"). */
export type Answer = "save" | "discard" | "reload" | "overwrite" | "cancel";

function countChanges(state: PageState) {
  const counts = { added: 0, updated: 0, removed: 0 };
  for (const change of changeList(state.originalLines, state.document, openLoader(state))) counts[change.change] += 1;
  return counts;
}

export function createHandlers(deps: HandlerDeps): Handlers {
  const { getState, dispatch, client, notify, storage, t, setSettingsOpen } = deps;
  // The settle function of the question on screen; one question at a time.
  let settleQuestion: ((answer: Answer) => void) | null = null;
  // The text of the last raw edit and the lines parsed from it.
  let lastRawEdit: ParsedText | null = null;

  function ask(question: Question): Promise<Answer> {
    // A question still open when another comes counts as cancelled.
    settleQuestion?.("cancel");
    return new Promise((resolve) => {
      settleQuestion = resolve;
      dispatch({ type: "questionAsked", question });
    });
  }

  function answerQuestion(answer: Answer): void {
    const settle = settleQuestion;
    settleQuestion = null;
    dispatch({ type: "questionClosed" });
    settle?.(answer);
  }

  /** The lines of a file read beside the open one; null when it cannot be read. */
  async function linesOf(file: EnvFileRef): Promise<EnvLine[] | null> {
    try {
      const document = await client.readEnvFile(file.absolutePath);
      return Array.isArray(document?.lines) ? document.lines : null;
    } catch {
      return null;
    }
  }

  /** Reads the example file of `file` (if it has one) for the comparison. */
  async function readExample(file: EnvFileRef, example: EnvFileRef): Promise<void> {
    const lines = await linesOf(example);
    dispatch({ type: "exampleRead", example: { forPath: file.absolutePath, file: example, lines } });
  }

  /** Reads `file` into the editor; false (and "Read failed") when the read fails. */
  async function readFile(file: EnvFileRef): Promise<boolean> {
    const example = exampleFileOf(file, getState().groups.flatMap((group) => group.envFiles));
    if (example) void readExample(file, example);
    try {
      const document = await client.readEnvFile(file.absolutePath);
      if (!document || !Array.isArray(document.lines)) throw new Error("Malformed file answer");
      dispatch({ type: "openFileSuccess", file, document });
      return true;
    } catch (failure) {
      // The file open before stays open with its edits (nothing is lost to
      // a read that failed), and so does its project: the heading must name
      // the project whose keys the table shows.
      const { selectedFile: open, groups } = getState();
      const openGroup = open && groups.find((group) => group.envFiles.some((f) => f.absolutePath === open.absolutePath));
      const statusMessage = failureText(failure, "read", file.absolutePath);
      dispatch({ type: "fileReadFailed", status: statusMessage, openGroupId: openGroup ? openGroup.id : null });
      return false;
    }
  }

  // The title says that the save failed; the text says why, with the path.
  function reportSaveFailure(failure: unknown, path: string): void {
    const said = failureText(failure, "write", path);
    dispatch({ type: "statusSaid", status: said });
    notify.error(t("fileSaveErrorToast"), t(said.key, said.values));
  }

  /** Writes the raw text; true once it is on disk, false when it is not (failed, cancelled, reloaded). */
  async function save(): Promise<boolean> {
    const state = getState();
    const { document, selectedFile, rawText, createBackup } = state;
    if (!document || !selectedFile) return false;
    const path = selectedFile.absolutePath;
    const savedLines = document.lines;
    const counts = countChanges(state);
    let expectedHash: string | undefined = document.contentHash;
    let content: string;
    let writtenHash: string;
    try {
      content = withLineEnding(rawText, document.lineEnding);
      writtenHash = await contentHash(content);
    } catch (failure) {
      reportSaveFailure(failure, path);
      return false;
    }
    for (;;) {
      try {
        await client.writeEnvFile(path, content, { createBackup }, expectedHash);
        break;
      } catch (failure) {
        if (!isFileChanged(failure)) {
          reportSaveFailure(failure, path);
          return false;
        }
      }
      const answer = await ask({ kind: "conflict", fileName: selectedFile.fileName });
      if (answer === "reload") {
        if (getState().selectedFile?.absolutePath === path) await readFile(selectedFile);
        return false;
      }
      if (answer !== "overwrite") return false;
      // Overwrite still writes conditionally: against the bytes on disk
      // now, so a change made after this read is caught and asked about
      // again rather than lost as well.
      try {
        const current = await client.readEnvFile(path);
        if (typeof current?.contentHash !== "string") throw new Error("Malformed file answer");
        expectedHash = current.contentHash;
      } catch (failure) {
        reportSaveFailure(failure, path);
        return false;
      }
    }
    dispatch({
      type: "saveSuccess",
      path,
      lines: savedLines,
      text: rawText,
      contentHash: writtenHash,
      statusMessage: { key: "fileSavedStatus" },
      // What the file list shows of the file now: the bytes written, and
      // when (the write's own time, to the millisecond).
      size: new TextEncoder().encode(content).length,
      modifiedAt: Date.now(),
    });
    if (counts.added + counts.updated + counts.removed === 0) {
      notify.message(t("noChangesToSaveToast"));
    } else {
      const backup = t(createBackup ? "fileSavedWithBackupSuffix" : "fileSavedWithoutBackupSuffix");
      notify.success(t("fileSavedToast"), t("fileSavedDescription", { ...counts, backup }));
    }
    return true;
  }

  /**
   * Whether a gesture may replace the open document: at once when nothing
   * is unsaved; otherwise as the user answers: Discard goes on, Save goes on
   * once the save succeeded, Cancel (or Escape) stays.
   */
  async function mayLeave(): Promise<boolean> {
    const state = getState();
    if (!isDirty(state) || !state.selectedFile) return true;
    const answer = await ask({ kind: "discard", fileName: state.selectedFile.fileName });
    if (answer === "discard") return true;
    if (answer === "save") return save();
    return false;
  }

  async function showGroup(group: ProjectGroup): Promise<void> {
    dispatch({ type: "groupShown", groupId: group.id });
    const first = group.envFiles[0];
    if (first) await readFile(first);
  }

  async function openEnvFile(file: EnvFileRef): Promise<void> {
    if (await mayLeave()) await readFile(file);
  }

  async function selectGroup(group: ProjectGroup): Promise<void> {
    // A group without files leaves the open document (and its edits) open.
    if (group.envFiles.length > 0 && !(await mayLeave())) return;
    await showGroup(group);
  }

  async function runScan(rootPath: string): Promise<void> {
    const groups = await scanGroups(rootPath, "scanSuccess");
    if (!groups) return;
    // The first file is asked for before git, in this same turn: its answer
    // is what the user waits for, and the core answers git on a worker that
    // would otherwise hold up the read (measured: ~140 ms at start-up).
    const first = groups[0];
    const shown = first ? showGroup(first) : undefined;
    void readGitStatus(groups);
    await shown;
  }

  /**
   * Scans the folder again: new projects and files appear, and the open file
   * stays open with its edits (a file that vanished too, until it is left).
   */
  async function rescan(): Promise<void> {
    const { rootPath, scanState } = getState();
    if (rootPath === null || scanState === "scanning") return;
    const groups = await scanGroups(rootPath, "rescanSuccess");
    if (!groups) return;
    void readGitStatus(groups);
    const state = getState();
    const group = selectedGroup(state);
    if (!state.document && group) await showGroup(group);
  }

  /** The projects found under `rootPath`, told to the store as `done`; null (and said) when the scan failed. */
  async function scanGroups(rootPath: string, done: "scanSuccess" | "rescanSuccess"): Promise<ProjectGroup[] | null> {
    dispatch({ type: "scanStart" });
    let groups: ProjectGroup[];
    let skippedCount: number;
    try {
      const result = await client.scanEnvFiles(rootPath);
      if (!result || !Array.isArray(result.groups)) throw new Error("Malformed scan answer");
      groups = result.groups;
      skippedCount = result.skippedCount;
    } catch (failure) {
      const said = failureText(failure, "scan", rootPath);
      dispatch({ type: "scanError", message: said });
      notify.error(t("scanErrorToast"), t(said.key, said.values));
      return null;
    }
    dispatch({ type: done, groups });
    if (groups.length === 0) notify.warning(t("scanEmptyToast"));
    else notify.success(t("scanSuccessToast"), t("scanSuccessDescription", { count: groups.length }));
    // The scan passed over folders it could not read: what it shows may be
    // missing projects from there.
    if (skippedCount > 0) notify.warning(t("scanSkippedToast", { count: skippedCount }));
    return groups;
  }

  /**
   * Where git stands on the scanned files, asked once for all of them and
   * never waited for. It only adds warnings to the list, so a failure shows
   * nothing but the absence of badges, and an answer about the files of an
   * earlier scan is dropped.
   */
  async function readGitStatus(groups: ProjectGroup[]): Promise<void> {
    const paths = groups.flatMap((group) => group.envFiles.map((file) => file.absolutePath));
    if (paths.length === 0) return;
    try {
      const entries = await client.gitStatus(paths);
      if (!Array.isArray(entries) || getState().groups !== groups) return;
      // A path the host refused has no state: no badge for it, the others keep theirs.
      const statuses = entries.filter((entry): entry is GitFileStatus => "state" in entry);
      dispatch({ type: "gitStatusSuccess", statuses });
    } catch {
      // no badges
    }
  }

  async function loadCompareFiles(): Promise<void> {
    const state = getState();
    const open = state.selectedFile;
    const others = (selectedGroup(state)?.envFiles ?? []).filter((file) => file.absolutePath !== open?.absolutePath);
    if (others.length === 0) return;
    const lines = await Promise.all(others.map(linesOf));
    dispatch({
      type: "compareFilesRead",
      files: Object.fromEntries(others.map((file, index) => [file.absolutePath, lines[index]!])),
    });
  }

  /** Reads one file the Compare tab shows again, after another program changed it. */
  async function rereadCompareFile(path: string): Promise<void> {
    const file = selectedGroup(getState())?.envFiles.find((candidate) => candidate.absolutePath === path);
    if (!file) return;
    const lines = await linesOf(file);
    const { compareFiles } = getState();
    if (path in compareFiles) dispatch({ type: "compareFilesRead", files: { ...compareFiles, [path]: lines } });
  }

  async function pickFolder(): Promise<void> {
    if (!(await mayLeave())) return;
    let path: string | null;
    try {
      // It opens where the user is: the folder scanned now.
      path = await client.openFolderDialog(getState().rootPath ?? undefined);
    } catch {
      return; // a picker that fails changes nothing and shows nothing
    }
    if (path === null) return;
    storage.setItem(LAST_ROOT_KEY, path);
    dispatch({ type: "folderChosen", rootPath: path });
    notify.message(t("selectedFolderToast"), path);
    await runScan(path);
  }

  async function stopScan(): Promise<void> {
    try {
      await client.cancelScan();
    } catch {
      return; // the scan goes on; nothing to report
    }
    dispatch({ type: "scanCanceled" });
  }

  function applyLines(lines: EnvLine[]): void {
    if (getState().document) dispatch({ type: "updateDocumentLines", lines });
  }

  function applyRawText(text: string): void {
    const { document } = getState();
    if (!document) {
      dispatch({ type: "setRawText", rawText: text });
      return;
    }
    // Typing changes a line or two: when the lines held are still those of
    // the last raw edit, only the lines it changed are parsed again.
    const earlier = lastRawEdit?.lines === document.lines ? lastRawEdit : null;
    lastRawEdit = earlier ? reparseText(text, earlier) : parseText(text);
    dispatch({ type: "setRawText", rawText: text, lines: lastRawEdit.lines });
  }

  async function saveFile(): Promise<void> {
    await save();
  }

  // Revert is the explicit way to drop edits: it does not ask.
  async function revertFile(): Promise<void> {
    const { selectedFile } = getState();
    if (selectedFile) await readFile(selectedFile);
  }

  async function clearSavedFolder(): Promise<void> {
    if (!(await mayLeave())) return;
    storage.removeItem(LAST_ROOT_KEY);
    dispatch({ type: "folderForgotten" });
    setSettingsOpen(false);
  }

  function noticeReceived(notice: FileChangedNotice): void {
    const { selectedFile, example, compareFiles } = getState();
    if (selectedFile?.absolutePath === notice.path) {
      void openFileChanged(selectedFile);
      return;
    }
    // The views beside the open file follow their files without asking:
    // nothing of the user's is at stake there.
    if (selectedFile && example?.forPath === selectedFile.absolutePath && example.file.absolutePath === notice.path) {
      void readExample(selectedFile, example.file);
    }
    if (notice.path in compareFiles) void rereadCompareFile(notice.path);
  }

  /**
   * Another program changed the open file: what it holds now decides what is
   * said. Other bytes: the banner that offers to reload. The same bytes (a
   * touch, a rewrite of the same text): nothing. Gone or unreadable: the
   * reason, with the path, and no offer to reload what cannot be read.
   */
  async function openFileChanged(file: EnvFileRef): Promise<void> {
    const path = file.absolutePath;
    const stillOpen = () => getState().selectedFile?.absolutePath === path && getState().document !== null;
    try {
      const current = await client.readEnvFile(path);
      if (!stillOpen() || current?.contentHash === getState().document?.contentHash) return;
      dispatch({ type: "changedOnDisk", path });
    } catch (failure) {
      if (stillOpen()) dispatch({ type: "changedFileUnreadable", status: failureText(failure, "read", path) });
    }
  }

  /** Removes the copies interrupted saves left beside the open file, and says how many went. */
  async function removeLeftoverTemps(): Promise<void> {
    const { selectedFile } = getState();
    if (!selectedFile || !client.removeLeftoverTemps) return;
    const path = selectedFile.absolutePath;
    try {
      const removed = await client.removeLeftoverTemps(path);
      dispatch({ type: "leftoverTempsRemoved", path });
      dispatch({ type: "statusSaid", status: { key: "leftoverTempsRemoved", values: { count: removed } } });
    } catch (failure) {
      dispatch({ type: "statusSaid", status: failureText(failure, "write", path) });
    }
  }

  async function reloadChangedFile(): Promise<void> {
    const { selectedFile, changedOnDisk } = getState();
    if (!selectedFile || changedOnDisk !== selectedFile.absolutePath) return;
    if (await mayLeave()) await readFile(selectedFile);
  }

  function dismissChangeNotice(): void {
    dispatch({ type: "changeNoticeDismissed" });
  }

  return {
    pickFolder,
    runScan,
    rescan,
    stopScan,
    selectGroup,
    openEnvFile,
    applyLines,
    applyRawText,
    saveFile,
    revertFile,
    clearSavedFolder,
    answerQuestion,
    noticeReceived,
    removeLeftoverTemps,
    reloadChangedFile,
    dismissChangeNotice,
    loadCompareFiles,
    offerCloseQuestion,
    chooseLoader,
    chooseBackup,
  };

  function chooseBackup(on: boolean): void {
    dispatch({ type: "backupChosen", on });
    storage.setItem(BACKUP_KEY, String(on));
  }

  function chooseLoader(folder: string, loader: LoaderId): void {
    dispatch({ type: "loaderChosen", folder, loader });
    storeLoaderChoices(storage, getState().readAs);
  }

  function offerCloseQuestion(texts: CloseQuestionTexts): void {
    // Without them the host asks in English: nothing to tell the user.
    client.setCloseQuestion?.(texts).catch(() => {});
  }
}
