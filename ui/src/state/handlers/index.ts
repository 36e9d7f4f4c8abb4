// User gestures as asynchronous handlers: each issues its commands, waits,
// then applies its own outcome through named actions and toasts. Outcomes
// are applied in the order they arrive. The one guard is over unsaved edits:
// a gesture that would replace an edited document first asks the user, and
// a save only writes over the bytes the page last read or wrote.
//
// Each module beside this one holds the handlers of one part of the page;
// this file only gives the views one record of them, bound to one session.

import type { CloseQuestionTexts } from "@/lib/bridge";
import type { FileProblem, FixId } from "@/lib/checks/checks";
import type { LoaderId } from "@/lib/reading/reading";
import type { EnvFileRef, FileChangedNotice, ProjectGroup } from "@/lib/types";
import { loadCompareFiles } from "@/state/handlers/beside";
import type { Answer, HandlerContext, HandlerDeps } from "@/state/handlers/context";
import { dismissChangeNotice, noticeReceived, reloadChangedFile } from "@/state/handlers/diskChanges";
import {
  addMissingExampleKeys,
  addNewVariable,
  applyLines,
  applyRawText,
  fixProblem,
  redoEdit,
  removeVariable,
  renameVariable,
  restoreText,
  setVariableValue,
  undoEdit,
  undoFix,
  type EditOutcome,
} from "@/state/handlers/edits";
import { openEnvFile, revertFile, selectGroup } from "@/state/handlers/files";
import {
  canMoveBeside,
  deleteAllHistory,
  deleteHistoryVersion,
  historyOf,
  moveBesideIntoHistory,
  type HistoryEntry,
} from "@/state/handlers/history";
import { clearSavedFolder, pickFolder } from "@/state/handlers/folder";
import { offerCloseQuestion } from "@/state/handlers/leaveGuard";
import { removeLeftoverTemps } from "@/state/handlers/leftovers";
import { answerQuestion } from "@/state/handlers/question";
import { saveFile } from "@/state/handlers/save";
import { rescan, runScan, stopScan } from "@/state/handlers/scan";
import { applyEverywhere, openSearchHit, type EverywhereChange, type EverywhereResult } from "@/state/handlers/search";
import { chooseKeepHistory, chooseLoader, chooseVersionsKept } from "@/state/handlers/settings";
import { chooseConvention, chooseMode, loadProjectFiles } from "@/state/handlers/environment";
import type { ConventionId } from "@/lib/environments/conventions";

export type { Answer, HandlerDeps } from "@/state/handlers/context";
export type { EditOutcome } from "@/state/handlers/edits";
export type { HistoryEntry } from "@/state/handlers/history";
export type { EverywhereChange, EverywhereResult, FileLeft } from "@/state/handlers/search";

export interface Handlers {
  pickFolder(): Promise<void>;
  runScan(rootPath: string): Promise<void>;
  stopScan(): Promise<void>;
  selectGroup(group: ProjectGroup): Promise<void>;
  openEnvFile(file: EnvFileRef): Promise<void>;
  applyLines(lines: string[]): void;
  applyRawText(text: string): void;
  /** Sets every assignment of `key` to `value` as the loader reads it back; "notWritten" (and said) when it cannot. */
  setVariableValue(key: string, value: string): EditOutcome;
  /** Renames `key` (to a key every loader reads) when the loader reads its value back under `newKey`. */
  renameVariable(key: string, newKey: string): EditOutcome;
  removeVariable(key: string): void;
  /** A new assignment at the end; false when the loader would not read it back. */
  addNewVariable(key: string, value: string): boolean;
  /** Adds the keys of the project's example file that the open file lacks. */
  addMissingExampleKeys(): void;
  /** Makes a problem's fix as one edit; false when it would change a value a loader reads. */
  fixProblem(fix: FixId, problem: FileProblem): boolean;
  undoFix(): void;
  /** Goes back one step of the open file's edits (table, fixes, raw text); false when there is none. */
  undoEdit(): boolean;
  /** Goes forward one step undone; false when there is none. */
  redoEdit(): boolean;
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
  /** Reads a project folder's manifests (and those above it) once, to tell how it loads its env files. */
  loadProjectFiles(folder: string): Promise<void>;
  /** "Loaded by": the convention a project's files are loaded by; remembered for the next start. */
  chooseConvention(folder: string, convention: ConventionId): void;
  /** The mode (or compose service) the Environment tab shows for a project. */
  chooseMode(folder: string, mode: string): void;
  /** Scans the remembered folder again, keeping the open file and its edits. */
  rescan(): Promise<void>;
  /** Whether saves keep the old content in the history; remembered for the next start. */
  chooseKeepHistory(on: boolean): void;
  /** How many versions the history keeps per file; remembered for the next start. */
  chooseVersionsKept(count: number): void;
  /** Opens a search result's file (asking about unsaved edits of another) with the key's row focused. */
  openSearchHit(file: EnvFileRef, key: string): Promise<void>;
  /** Changes a key's value, or renames it, in each of `paths`; answers what was written and why the rest was not. */
  applyEverywhere(change: EverywhereChange, paths: readonly string[]): Promise<EverywhereResult>;
  /** The kept versions of the file at `path` and the copies beside it, with their texts; null when that failed (said). */
  historyOf(path: string): Promise<HistoryEntry[] | null>;
  deleteHistoryVersion(path: string, id: string): Promise<HistoryEntry[] | null>;
  deleteAllHistory(path: string): Promise<HistoryEntry[] | null>;
  /** Whether copies beside a file can be moved into the history. */
  canMoveBeside(): boolean;
  moveBesideIntoHistory(path: string, id: string): Promise<HistoryEntry[] | null>;
  /** A text of the open file (a version of its history) as one unsaved edit, undone as any other. */
  restoreText(text: string): void;
}

export function createHandlers(deps: HandlerDeps): Handlers {
  const ctx: HandlerContext = { ...deps, settleQuestion: null, lastRawEdit: null };
  return {
    pickFolder: () => pickFolder(ctx),
    runScan: (rootPath) => runScan(ctx, rootPath),
    rescan: () => rescan(ctx),
    stopScan: () => stopScan(ctx),
    selectGroup: (group) => selectGroup(ctx, group),
    openEnvFile: (file) => openEnvFile(ctx, file),
    applyLines: (lines) => applyLines(ctx, lines),
    applyRawText: (text) => applyRawText(ctx, text),
    setVariableValue: (key, value) => setVariableValue(ctx, key, value),
    renameVariable: (key, newKey) => renameVariable(ctx, key, newKey),
    removeVariable: (key) => removeVariable(ctx, key),
    addNewVariable: (key, value) => addNewVariable(ctx, key, value),
    addMissingExampleKeys: () => addMissingExampleKeys(ctx),
    fixProblem: (fix, problem) => fixProblem(ctx, fix, problem),
    undoFix: () => undoFix(ctx),
    undoEdit: () => undoEdit(ctx),
    redoEdit: () => redoEdit(ctx),
    saveFile: () => saveFile(ctx),
    revertFile: () => revertFile(ctx),
    clearSavedFolder: () => clearSavedFolder(ctx),
    answerQuestion: (answer) => answerQuestion(ctx, answer),
    noticeReceived: (notice) => noticeReceived(ctx, notice),
    removeLeftoverTemps: () => removeLeftoverTemps(ctx),
    reloadChangedFile: () => reloadChangedFile(ctx),
    dismissChangeNotice: () => dismissChangeNotice(ctx),
    loadCompareFiles: () => loadCompareFiles(ctx),
    offerCloseQuestion: (texts) => offerCloseQuestion(ctx, texts),
    chooseLoader: (folder, loader) => chooseLoader(ctx, folder, loader),
    loadProjectFiles: (folder) => loadProjectFiles(ctx, folder),
    chooseConvention: (folder, convention) => chooseConvention(ctx, folder, convention),
    chooseMode: (folder, mode) => chooseMode(ctx, folder, mode),
    chooseKeepHistory: (on) => chooseKeepHistory(ctx, on),
    chooseVersionsKept: (count) => chooseVersionsKept(ctx, count),
    openSearchHit: (file, key) => openSearchHit(ctx, file, key),
    applyEverywhere: (change, paths) => applyEverywhere(ctx, change, paths),
    historyOf: (path) => historyOf(ctx, path),
    deleteHistoryVersion: (path, id) => deleteHistoryVersion(ctx, path, id),
    deleteAllHistory: (path) => deleteAllHistory(ctx, path),
    canMoveBeside: () => canMoveBeside(ctx),
    moveBesideIntoHistory: (path, id) => moveBesideIntoHistory(ctx, path, id),
    restoreText: (text) => restoreText(ctx, text),
  };
}
