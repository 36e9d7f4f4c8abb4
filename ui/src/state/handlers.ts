// User gestures as asynchronous handlers: each issues its commands, waits,
// then applies its own outcome through actions and toasts. Nothing is
// sequenced or guarded: outcomes are applied in the order they arrive.

import type { CommandClient } from "@/lib/client";
import { CommandError } from "@/lib/client";
import type { Translate } from "@/lib/i18n";
import { diffLines, parseRawText } from "@/lib/lineModel";
import type { Notify } from "@/lib/notify";
import { LAST_ROOT_KEY, type KeyValueStorage } from "@/lib/storage";
import type { EnvFileRef, EnvLine, ProjectGroup } from "@/lib/types";
import { initialState, type PageAction, type PageState } from "@/state/reducer";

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
  clearSavedFolder(): void;
}

export const READ_FAILED = "Read failed";

/**
 * The text shown for a failed operation. What the core answered is never
 * shown: a command failure gives the operation's fixed text. Only a fault
 * raised inside the page (say, no bridge) has a message of its own to show.
 */
export function failureMessage(failure: unknown, fixedText: string): string {
  if (failure instanceof CommandError) return fixedText;
  if (failure instanceof Error && failure.message !== "") return failure.message;
  return fixedText;
}

function countChanges(base: readonly EnvLine[], current: readonly EnvLine[]) {
  const counts = { added: 0, updated: 0, removed: 0 };
  for (const change of diffLines(base, current)) counts[change.change] += 1;
  return counts;
}

export function createHandlers(deps: HandlerDeps): Handlers {
  const { getState, dispatch, client, notify, storage, t, setSettingsOpen } = deps;

  async function openEnvFile(file: EnvFileRef): Promise<void> {
    try {
      const document = await client.readEnvFile(file.absolutePath);
      if (!document || !Array.isArray(document.lines)) throw new Error("Malformed file answer");
      dispatch({ type: "openFileSuccess", file, document });
    } catch (failure) {
      dispatch({ type: "patch", patch: { statusMessage: failureMessage(failure, READ_FAILED) } });
    }
  }

  async function selectGroup(group: ProjectGroup): Promise<void> {
    dispatch({ type: "patch", patch: { selectedGroupId: group.id } });
    const first = group.envFiles[0];
    if (first) await openEnvFile(first);
  }

  async function runScan(rootPath: string): Promise<void> {
    dispatch({ type: "scanStart" });
    let groups: ProjectGroup[];
    let skippedCount: number;
    try {
      const result = await client.scanEnvFiles(rootPath);
      if (!result || !Array.isArray(result.groups)) throw new Error("Malformed scan answer");
      groups = result.groups;
      skippedCount = result.skippedCount;
    } catch (failure) {
      const message = failureMessage(failure, t("scanErrorToast"));
      dispatch({ type: "scanError", message });
      notify.error(t("scanErrorToast"), message);
      return;
    }
    dispatch({ type: "scanSuccess", groups });
    if (groups.length === 0) notify.warning(t("scanEmptyToast"));
    else notify.success(t("scanSuccessToast"), t("scanSuccessDescription", { count: groups.length }));
    // The scan passed over folders it could not read: what it shows may be
    // missing projects from there.
    if (skippedCount > 0) notify.warning(t("scanSkippedToast", { count: skippedCount }));
    const first = groups[0];
    if (first) await selectGroup(first);
  }

  async function pickFolder(): Promise<void> {
    let path: string | null;
    try {
      path = await client.openFolderDialog();
    } catch {
      return; // a picker that fails changes nothing and shows nothing
    }
    if (path === null) return;
    storage.setItem(LAST_ROOT_KEY, path);
    dispatch({ type: "patch", patch: { rootPath: path } });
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
    if (!getState().document) dispatch({ type: "setRawText", rawText: text });
    else dispatch({ type: "setRawText", rawText: text, lines: parseRawText(text) });
  }

  async function saveFile(): Promise<void> {
    const { document, selectedFile, rawText, originalLines, createBackup } = getState();
    if (!document || !selectedFile) return;
    const savedLines = document.lines;
    const counts = countChanges(originalLines, savedLines);
    try {
      await client.writeEnvFile(selectedFile.absolutePath, rawText, { createBackup });
    } catch (failure) {
      const message = failureMessage(failure, t("fileSaveErrorToast"));
      dispatch({ type: "patch", patch: { statusMessage: message } });
      notify.error(t("fileSaveErrorToast"), message);
      return;
    }
    // When another file was opened while the write ran, its base must stay
    // the lines it was read with, not the saved file's lines.
    const stillOpen = getState().selectedFile?.absolutePath === selectedFile.absolutePath;
    dispatch({
      type: "patch",
      patch: stillOpen
        ? { originalLines: savedLines, statusMessage: t("fileSavedStatus") }
        : { statusMessage: t("fileSavedStatus") },
    });
    if (counts.added + counts.updated + counts.removed === 0) {
      notify.message(t("noChangesToSaveToast"));
    } else {
      const backup = t(createBackup ? "fileSavedWithBackupSuffix" : "fileSavedWithoutBackupSuffix");
      notify.success(t("fileSavedToast"), t("fileSavedDescription", { ...counts, backup }));
    }
  }

  async function revertFile(): Promise<void> {
    const { selectedFile } = getState();
    if (selectedFile) await openEnvFile(selectedFile);
  }

  function clearSavedFolder(): void {
    storage.removeItem(LAST_ROOT_KEY);
    // Everything about the folder goes back to its start value; the scan's
    // progress, the visible tab and the two switches stay as they are.
    const { scanState: _scanState, activeTab: _activeTab, maskValues: _mask, createBackup: _backup, ...cleared } =
      initialState;
    dispatch({ type: "patch", patch: cleared });
    setSettingsOpen(false);
  }

  return {
    pickFolder,
    runScan,
    stopScan,
    selectGroup,
    openEnvFile,
    applyLines,
    applyRawText,
    saveFile,
    revertFile,
    clearSavedFolder,
  };
}
