// The page's one state record and the only function that changes it.

import { joinLines } from "@/lib/lineModel";
import type { FixId } from "@/lib/checks/checks";
import type { LoaderId } from "@/lib/reading/reading";
import type { EnvDocument, EnvFileRef, GitFileStatus, ProjectGroup } from "@/lib/types";
import type { StatusText } from "@/state/status";
import { ENVIRONMENT_ACTIONS, environmentReducer, initialEnvironment, type EnvironmentAction, type EnvironmentSlice } from "@/state/environment";

export type ScanState = "idle" | "scanning" | "done" | "error";
export type EditorTab = "table" | "raw" | "diff" | "compare" | "environment" | "problems";

/** The last fix made from the problems list: offered for undoing while the lines are still those it left. */
export interface LastFix {
  fix: FixId;
  after: string[];
}

/** What the open document holds at one moment: its lines and the raw text they were typed as. */
export interface DocumentContent {
  lines: string[];
  rawText: string;
}

/**
 * The open file's edits, for undo and redo: what the document held before
 * each edit, and what it held before each undo. One per open file; opening,
 * reverting or reloading a file starts it afresh, a save keeps it.
 */
export interface EditHistory {
  /** Before each edit, oldest first: an undo goes back to the last. */
  undo: DocumentContent[];
  /** Before each undo, the last undone last: a redo goes forward to it. */
  redo: DocumentContent[];
  /** The run of edits the last one belonged to (a burst of typing), and when it was made. */
  burst: string | null;
  at: number;
}

/** Why the document's content changes: an edit, or a step back or forward through the edits. */
export type EditOrigin = "edit" | "undo" | "redo";

/** Steps kept for undo; older ones are forgotten. */
export const HISTORY_STEPS = 200;
/** Edits of one burst (keys typed in one field) closer than this make one step. */
export const BURST_MS = 1000;

export const emptyHistory: EditHistory = { undo: [], redo: [], burst: null, at: 0 };

/**
 * The example file read for the open file at `forPath`; `lines` null when it
 * could not be read. Kept per open file: it belongs to the open file only
 * while `forPath` is the open file's path.
 */
export interface ExampleRead {
  forPath: string;
  file: EnvFileRef;
  lines: string[] | null;
}

/**
 * A question the page waits on before it goes on: whether to drop unsaved
 * edits ("discard"), or what to do about a save refused because the file
 * changed on disk ("conflict"). `fileName` names the open file.
 */
/**
 * A file the page wrote outside the editor's save (a change made in many
 * files): its new size and time, and for the open file the lines written
 * and the lines they were made from.
 */
export interface WrittenFile {
  path: string;
  size: number;
  modifiedAt: number;
  open?: { before: string[]; lines: string[]; contentHash: string };
}

export type Question =
  | { kind: "discard"; fileName: string }
  // A save whose old content the history could not keep: save without it, or not at all.
  | { kind: "historyUnavailable"; fileName: string; reason: StatusText }
  // A save of a file its owner may not write: replace it all the same (its mode kept), or not.
  | { kind: "readOnly"; fileName: string }
  | { kind: "conflict"; fileName: string }
  // Revert drops every unsaved edit at once: asked first, with Discard and Cancel only.
  | { kind: "revert"; fileName: string };

export interface PageState {
  /** Folder as picked or restored (not the canonical form); null = empty state. */
  rootPath: string | null;
  scanState: ScanState;
  groups: ProjectGroup[];
  selectedGroupId: string | null;
  /** The open file's descriptor as it stood in its group's list. */
  selectedFile: EnvFileRef | null;
  /** The open file, its `lines` replaced by the edited lines. */
  document: EnvDocument | null;
  /** Lines as last read from or written to disk: the base of the change list. */
  originalLines: string[];
  rawText: string;
  /** The raw text as loaded or last saved: the document is dirty while `rawText` differs. */
  savedText: string;
  /** The question shown, or null. */
  question: Question | null;
  /** absolutePath of a file another program changed since it was opened, or null. */
  changedOnDisk: string | null;
  activeTab: EditorTab;
  maskValues: boolean;
  /** Whether a save first keeps the file's old content in the history. */
  keepHistory: boolean;
  /** How many versions the history keeps per file. */
  versionsKept: number;
  searchKey: string;
  /** The status line, drawn in the current language (also after it changes). */
  statusMessage: StatusText | null;
  /** Git's view of the scanned files, by absolutePath; empty until known. */
  gitStatus: Record<string, GitFileStatus>;
  example: ExampleRead | null;
  /** Lines of the other files of the group, read when the Compare tab opens; null where unreadable. */
  compareFiles: Record<string, string[] | null>;
  /** The loader the user chose to read each project folder's files with, by folder path. */
  readAs: Record<string, LoaderId>;
  /** How each project loads its env files: manifests, "Loaded by" and mode (state/environment.ts). */
  environment: EnvironmentSlice;
  /** Errors and warnings found in each file the page has checked, by absolutePath. */
  problemCounts: Record<string, ProblemCount>;
  /** The line (0-based) the raw tab is asked to show; a new record for every ask. */
  lineToShow: { line: number } | null;
  /** The table row (by key) asked to take the focus, e.g. from a search result; a new record for every ask. */
  rowToFocus: { key: string } | null;
  /** The open file when it could not be read, and why: the editor shows that instead of a table. */
  unreadable: { file: EnvFileRef; status: StatusText } | null;
  lastFix: LastFix | null;
  history: EditHistory;
}

/** A checked file's errors, warnings and secrets: how many, and the worst of them (null with none). */
export type ProblemCount = { count: number; worst: "error" | "warning" | null };

/** How many versions of a file the history keeps unless the user chose otherwise. */
export const DEFAULT_VERSIONS_KEPT = 50;

export const initialState: PageState = {
  rootPath: null,
  scanState: "idle",
  groups: [],
  selectedGroupId: null,
  selectedFile: null,
  document: null,
  originalLines: [],
  rawText: "",
  savedText: "",
  question: null,
  changedOnDisk: null,
  activeTab: "table",
  maskValues: true,
  keepHistory: true,
  versionsKept: DEFAULT_VERSIONS_KEPT,
  searchKey: "",
  statusMessage: null,
  gitStatus: {},
  example: null,
  compareFiles: {},
  readAs: {},
  environment: initialEnvironment,
  problemCounts: {},
  lineToShow: null,
  rowToFocus: null,
  unreadable: null,
  lastFix: null,
  history: emptyHistory,
};

export type PageAction =
  | EnvironmentAction
  // The folder: picked or restored, or forgotten with all it showed.
  | { type: "folderChosen"; rootPath: string }
  | { type: "folderForgotten" }
  | { type: "groupShown"; groupId: string }
  // A read of the file asked for failed: said, with the project of the file still open shown.
  | { type: "fileReadFailed"; status: StatusText; openGroupId: string | null }
  // A file asked for could not be read while nothing was unsaved: it is the open one, shown as unreadable.
  | { type: "fileUnreadable"; file: EnvFileRef; status: StatusText; groupId: string | null }
  | { type: "statusSaid"; status: StatusText }
  | { type: "questionAsked"; question: Question }
  | { type: "questionClosed" }
  // Another program changed the open file (`path`), or left it unreadable.
  | { type: "changedOnDisk"; path: string }
  | { type: "changedFileUnreadable"; status: StatusText }
  | { type: "changeNoticeDismissed" }
  | { type: "tabChosen"; tab: EditorTab }
  | { type: "maskChosen"; masked: boolean }
  | { type: "searchKeyTyped"; searchKey: string }
  | { type: "scanStart" }
  | { type: "scanSuccess"; groups: ProjectGroup[] }
  | { type: "scanError"; message: StatusText }
  | { type: "scanCanceled" }
  | { type: "openFileSuccess"; file: EnvFileRef; document: EnvDocument }
  /**
   * The one way the open document's content changes by an edit: its new
   * lines, with the raw text when typed there (else the lines joined), where
   * it came from, and for an edit the burst it belongs to (edits of one burst
   * soon after another are one step of the history), when it was made, and
   * the fix it made.
   */
  | {
      type: "documentEdited";
      lines: string[];
      rawText?: string;
      origin: EditOrigin;
      burst?: string;
      at?: number;
      fix?: FixId;
    }
  | {
      type: "saveSuccess";
      path: string;
      lines: string[];
      text: string;
      contentHash: string;
      statusMessage: StatusText;
      size?: number;
      modifiedAt?: number;
    }
  | { type: "gitStatusSuccess"; statuses: GitFileStatus[] }
  | { type: "leftoverTempsRemoved"; path: string }
  | { type: "exampleRead"; example: ExampleRead }
  | { type: "compareFilesRead"; files: Record<string, string[] | null> }
  | { type: "loaderChosen"; folder: string; loader: LoaderId }
  | { type: "loaderChoicesRestored"; choices: Record<string, LoaderId> }
  | { type: "problemsCounted"; path: string } & ProblemCount
  | { type: "lineShown"; line: number }
  | { type: "lineToShowServed" }
  | { type: "keepHistoryChosen"; on: boolean }
  | { type: "versionsKeptChosen"; count: number }
  | { type: "rescanSuccess"; groups: ProjectGroup[] }
  | { type: "rowFocusAsked"; key: string }
  | { type: "rowFocusServed" }
  | { type: "filesWritten"; files: WrittenFile[]; status: StatusText };

export const SCANNING_STATUS: StatusText = { key: "scanningStatus" };
export const SCAN_CANCELED_STATUS: StatusText = { key: "scanCanceledStatus" };
export const foundGroupsStatus = (count: number): StatusText => ({ key: "scanSuccessDescription", values: { count } });
export const loadedStatus = (fileName: string): StatusText => ({ key: "loadedStatus", values: { file: fileName } });

/** The next state; `state` itself is never altered. Unknown actions change nothing. */
export function appReducer(state: PageState, action: PageAction): PageState {
  if (ENVIRONMENT_ACTIONS.has(action.type)) return { ...state, environment: environmentReducer(state.environment, action as EnvironmentAction) };
  switch (action.type) {
    case "folderChosen":
      return { ...state, rootPath: action.rootPath };
    case "folderForgotten": {
      // Everything about the folder goes back to its start value; the scan's
      // progress, the visible tab and the two switches stay as they are.
      // The loaders chosen per folder stay too: they are remembered apart from the folder.
      const {
        scanState: _scanState,
        activeTab: _activeTab,
        maskValues: _mask,
        keepHistory: _keepHistory,
        versionsKept: _versionsKept,
        readAs: _readAs,
        ...cleared
      } = initialState;
      return { ...state, ...cleared };
    }
    case "groupShown":
      return { ...state, selectedGroupId: action.groupId };
    case "fileReadFailed":
      return action.openGroupId === null
        ? { ...state, statusMessage: action.status }
        : { ...state, statusMessage: action.status, selectedGroupId: action.openGroupId };
    case "fileUnreadable":
      return {
        ...state,
        selectedGroupId: action.groupId ?? state.selectedGroupId,
        selectedFile: action.file,
        document: null,
        originalLines: [],
        rawText: "",
        savedText: "",
        history: emptyHistory,
        lastFix: null,
        changedOnDisk: null,
        activeTab: "table",
        unreadable: { file: action.file, status: action.status },
        statusMessage: action.status,
      };
    case "statusSaid":
      return { ...state, statusMessage: action.status };
    case "questionAsked":
      return { ...state, question: action.question };
    case "questionClosed":
      return { ...state, question: null };
    case "changedOnDisk":
      return { ...state, changedOnDisk: action.path };
    case "changedFileUnreadable":
      return { ...state, changedOnDisk: null, statusMessage: action.status };
    case "changeNoticeDismissed":
      return { ...state, changedOnDisk: null };
    case "tabChosen":
      return { ...state, activeTab: action.tab };
    case "maskChosen":
      return { ...state, maskValues: action.masked };
    case "searchKeyTyped":
      return { ...state, searchKey: action.searchKey };
    case "scanStart":
      return { ...state, scanState: "scanning", statusMessage: SCANNING_STATUS };
    case "scanSuccess":
      return {
        ...state,
        groups: action.groups,
        selectedGroupId: action.groups[0]?.id ?? null,
        selectedFile: null,
        document: null,
        // Known for the files of the scan before; this scan's come later.
        gitStatus: {},
        example: null,
        compareFiles: {},
        scanState: "done",
        statusMessage: foundGroupsStatus(action.groups.length),
      };
    case "scanError":
      return { ...state, scanState: "error", statusMessage: action.message };
    case "scanCanceled":
      return { ...state, scanState: "idle", statusMessage: SCAN_CANCELED_STATUS };
    case "openFileSuccess": {
      const text = joinLines(action.document.lines);
      return {
        ...state,
        selectedFile: action.file,
        document: action.document,
        unreadable: null,
        originalLines: action.document.lines,
        rawText: text,
        savedText: text,
        history: emptyHistory,
        lastFix: null,
        changedOnDisk: null,
        activeTab: "table",
        // A filter typed for one file would hide the rows of the next one.
        searchKey: state.selectedFile?.absolutePath === action.file.absolutePath ? state.searchKey : "",
        statusMessage: loadedStatus(action.file.fileName),
      };
    }
    case "saveSuccess": {
      // The file list shows the saved file's new size and time.
      const written =
        action.size !== undefined && action.modifiedAt !== undefined
          ? [{ path: action.path, size: action.size, modifiedAt: action.modifiedAt }]
          : [];
      const stamped = stamper(written);
      const groups = stampGroups(state.groups, written);
      // When another file was opened while the write ran, that file keeps
      // the base, text and digest it was read with.
      if (!state.document || state.selectedFile?.absolutePath !== action.path) {
        return { ...state, groups, statusMessage: action.statusMessage };
      }
      return {
        ...state,
        groups,
        selectedFile: state.selectedFile ? stamped(state.selectedFile) : null,
        originalLines: action.lines,
        savedText: action.text,
        document: { ...state.document, contentHash: action.contentHash },
        changedOnDisk: state.changedOnDisk === action.path ? null : state.changedOnDisk,
        statusMessage: action.statusMessage,
        // What is typed after a save is a step of its own, however soon:
        // undoing it goes back to what was saved, never past it.
        history: { ...state.history, burst: null },
      };
    }
    case "documentEdited": {
      if (!state.document) return action.rawText === undefined ? state : { ...state, rawText: action.rawText };
      const before: DocumentContent = { lines: state.document.lines, rawText: state.rawText };
      return {
        ...state,
        document: { ...state.document, lines: action.lines },
        rawText: action.rawText ?? joinLines(action.lines),
        history: nextHistory(state.history, before, action),
        lastFix: action.fix ? { fix: action.fix, after: action.lines } : state.lastFix,
      };
    }
    case "gitStatusSuccess":
      return { ...state, gitStatus: Object.fromEntries(action.statuses.map((status) => [status.path, status])) };
    case "leftoverTempsRemoved":
      // The lines stay the same array: nothing drawn from them is redone.
      if (!state.document || state.selectedFile?.absolutePath !== action.path) return state;
      return { ...state, document: { ...state.document, leftoverTemps: 0 } };
    case "exampleRead":
      return { ...state, example: action.example };
    case "compareFilesRead":
      return { ...state, compareFiles: action.files };
    case "loaderChosen":
      return { ...state, readAs: { ...state.readAs, [action.folder]: action.loader } };
    case "loaderChoicesRestored":
      return { ...state, readAs: action.choices };
    case "problemsCounted": {
      const known = state.problemCounts[action.path];
      if (known?.count === action.count && known.worst === action.worst) return state;
      return { ...state, problemCounts: { ...state.problemCounts, [action.path]: { count: action.count, worst: action.worst } } };
    }
    case "lineShown":
      return { ...state, activeTab: "raw", lineToShow: { line: action.line } };
    case "rescanSuccess": {
      // The open file stays open, found again by its path (its size and time
      // as the scan saw them); a file that is gone stays open with its edits.
      const path = state.selectedFile?.absolutePath;
      const holding = action.groups.find((group) => group.envFiles.some((file) => file.absolutePath === path));
      const group = holding ?? action.groups.find((candidate) => candidate.id === state.selectedGroupId) ?? action.groups[0];
      const found = holding?.envFiles.find((file) => file.absolutePath === path) ?? null;
      const keep = state.document !== null;
      return {
        ...state,
        groups: action.groups,
        selectedGroupId: group?.id ?? null,
        selectedFile: found ?? (keep ? state.selectedFile : null),
        scanState: "done",
        statusMessage: foundGroupsStatus(action.groups.length),
      };
    }
    case "keepHistoryChosen":
      return state.keepHistory === action.on ? state : { ...state, keepHistory: action.on };
    case "versionsKeptChosen":
      return state.versionsKept === action.count ? state : { ...state, versionsKept: action.count };
    case "rowFocusAsked":
      return { ...state, activeTab: "table", rowToFocus: { key: action.key } };
    case "rowFocusServed":
      return state.rowToFocus === null ? state : { ...state, rowToFocus: null };
    case "filesWritten": {
      const groups = stampGroups(state.groups, action.files);
      const stamped = stamper(action.files);
      const path = state.selectedFile?.absolutePath;
      const open = action.files.find((file) => file.path === path)?.open;
      // The open file takes the lines written only while it still shows the
      // lines they were made from; an edit typed meanwhile stays, and its
      // save is then asked about as a change on disk.
      if (!open || !state.document || state.document.lines !== open.before) {
        const selectedFile = state.selectedFile && stamped(state.selectedFile);
        return { ...state, groups, selectedFile, statusMessage: action.status };
      }
      const text = joinLines(open.lines);
      return {
        ...state,
        groups,
        selectedFile: state.selectedFile && stamped(state.selectedFile),
        document: { ...state.document, lines: open.lines, contentHash: open.contentHash },
        originalLines: open.lines,
        rawText: text,
        savedText: text,
        statusMessage: action.status,
      };
    }
    case "lineToShowServed":
      return state.lineToShow === null ? state : { ...state, lineToShow: null };
    default:
      return state;
  }
}

/** The history after the document went from `before` to the content of `action`. */
function nextHistory(history: EditHistory, before: DocumentContent, action: Extract<PageAction, { type: "documentEdited" }>): EditHistory {
  switch (action.origin) {
    case "undo":
      return { undo: history.undo.slice(0, -1), redo: [...history.redo, before], burst: null, at: 0 };
    case "redo":
      return { undo: [...history.undo, before], redo: history.redo.slice(0, -1), burst: null, at: 0 };
    case "edit": {
      const at = action.at ?? 0;
      const burst = action.burst ?? null;
      // A key typed soon after the last one of the same burst joins its step.
      if (burst !== null && burst === history.burst && at - history.at < BURST_MS) return { ...history, redo: [], at };
      return { undo: [...history.undo, before].slice(-HISTORY_STEPS), redo: [], burst, at };
    }
  }
}

/** Gives each file of `written` its new size and time. */
function stamper(written: readonly WrittenFile[]): (file: EnvFileRef) => EnvFileRef {
  return (file) => {
    const stamp = written.find((entry) => entry.path === file.absolutePath);
    return stamp ? { ...file, size: stamp.size, modifiedAt: stamp.modifiedAt } : file;
  };
}

/** The groups with the files of `written` stamped; the groups untouched keep their identity. */
function stampGroups(groups: ProjectGroup[], written: readonly WrittenFile[]): ProjectGroup[] {
  if (written.length === 0) return groups;
  const stamped = stamper(written);
  const paths = new Set(written.map((entry) => entry.path));
  return groups.map((group) =>
    group.envFiles.some((file) => paths.has(file.absolutePath))
      ? { ...group, envFiles: group.envFiles.map(stamped) }
      : group,
  );
}
