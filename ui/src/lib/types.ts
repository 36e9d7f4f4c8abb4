// Records exchanged with the core service. Shapes and key names are the
// wire's; the page only reads them.

export interface EnvFileRef {
  id: string;
  absolutePath: string;
  fileName: string;
  folderPath: string;
  /** bytes */
  size: number;
  /** milliseconds since the Unix epoch; 0 when unknown */
  modifiedAt: number;
}

export interface ProjectGroup {
  id: string;
  name: string;
  rootPath: string;
  envFiles: EnvFileRef[];
  /**
   * The project files (package.json, go.mod, ...) that stand in the folder,
   * as the scan saw them; absent from hosts that do not tell.
   */
  projectFiles?: string[];
}

export interface ScanResult {
  rootPath: string;
  groups: ProjectGroup[];
  /** The first folders (at most 20) that could not be read and were passed over. */
  skipped: string[];
  /** How many folders were passed over in all. */
  skippedCount: number;
}

export type LineEnding = "\n" | "\r\n";

/**
 * A file as the page holds it: read_env_file's answer with, in place of the
 * core's line records, the lines of its text (textLines: each line its own
 * text; what a line means comes from the loaders' reading, never from the
 * records).
 */
export interface EnvDocument {
  file: EnvFileRef;
  lines: string[];
  /** The file's text as read. */
  text: string;
  /** "sha256:" and 64 lower-case hex digits: the digest of the bytes read. */
  contentHash: string;
  /** "\r\n" when most line ends of the file were CRLF, otherwise "\n". */
  lineEnding: LineEnding;
  /** Copies that interrupted saves left beside the file; absent when there are none. */
  leftoverTemps?: number;
  /**
   * True when the file's owner may not write it, or this user cannot: a
   * save is refused (reason "readOnly") unless it passes replaceReadOnly.
   * Absent when the file is writable.
   */
  readOnly?: boolean;
}

/** read_env_file's answer: the document with the core's own records of its lines, which the page does not use. */
export type EnvDocumentAnswer = Omit<EnvDocument, "lines"> & { lines: unknown[] };

export interface WriteOptions {
  /** A copy of the old content beside the file, as saves made it before the history. */
  createBackup: boolean;
  /**
   * Keep the old content as a version in the history first; when it cannot
   * be kept the save fails (reason "historyUnavailable") and writes nothing.
   */
  keepHistory?: boolean;
  /** How many versions the history keeps of the file: 1 to 1000 (the core's default 50). */
  versionsKept?: number;
  /** Replace a read-only file all the same (after asking); its mode is kept. */
  replaceReadOnly?: boolean;
}

/** One kept version of a file, as list_history gives it. */
export interface HistoryVersion {
  /** Pass it back as versionId; never build one. */
  id: string;
  /** When the version was kept, ms since the Unix epoch. */
  keptAt: number;
  /** bytes */
  size: number;
  contentHash: string;
}

/** A copy that a save of earlier days left beside the file (".<file>.backup-<stamp>"). */
export interface BesideCopy {
  /** Pass it to read_history_version as versionId, or to move_beside_into_history. */
  id: string;
  /** Its name in the file's folder. */
  name: string;
  /** ms since the Unix epoch */
  modifiedAt: number;
  size: number;
  contentHash: string;
}

/** list_history's answer (and that of every command that changes the history of a file). */
export interface HistoryListing {
  /** The path as sent. */
  path: string;
  /** Newest first. */
  versions: HistoryVersion[];
  /** Oldest first; empty when there are none. */
  beside: BesideCopy[];
}

/** read_history_version's answer. */
export interface HistoryVersionText extends HistoryVersion {
  text: string;
}

/** One file with history inside the scanned folder (history_files). */
export interface HistoryFile {
  path: string;
  versions: number;
  newestAt: number;
  /** False for a file that no longer exists: its history stays until deleted. */
  exists: boolean;
}

/**
 * Where git stands on one file, as the innermost repository holding it sees
 * it: "tracked" (in the index), "ignored", "untracked", "none" (no
 * repository) or "unknown" (a repository that could not be read).
 */
export type GitState = "tracked" | "ignored" | "untracked" | "none" | "unknown";

export interface GitFileStatus {
  /** The absolutePath as sent. */
  path: string;
  state: GitState;
  /** Whether the repository ignores a backup of the file; null for "none" and "unknown". */
  backupIgnored: boolean | null;
}

/** A path the host refused to act on (git_status, watch_files), with its reason. */
export interface PathRefused {
  /** The absolutePath as sent. */
  path: string;
  error: AppError;
}

/** One answer of git_status per path sent: its state, or why it has none. */
export type GitStatusEntry = GitFileStatus | PathRefused;

/**
 * A file as read_env_files answers it: its record and content hash as
 * read_env_file gives them, and in place of the line records their text
 * joined by line feeds (carriage returns at a line's end gone, a line of
 * white space only empty).
 */
export interface EnvFileText {
  file: EnvFileRef;
  text: string;
  contentHash: string;
}

/**
 * Why read_env_files left a file it may read unread, because of the size of
 * its answer (one call answers at most so many bytes, counted as its JSON):
 * "later", the answer was full, so the file is for a later call (asked for
 * alone, it always fits); "alone", even an answer holding only this file
 * would be too large, so it is read only on its own (read_env_file).
 */
export type NotRead = "later" | "alone";

/** One answer of read_env_files per path sent: the file's text, or why it has none. */
export type EnvReadEntry = ({ path: string } & EnvFileText) | { path: string; error: AppError; notRead?: NotRead };

/**
 * What kind of failure an IoError or FileChanged is: the page picks its
 * sentence by this, never by the message's words, which are for people.
 */
export type ErrorReason =
  | "notFound"
  | "permissionDenied"
  | "readOnlyFileSystem"
  | "noSpace"
  | "tooLarge"
  | "notRegularFile"
  | "notUtf8Name"
  | "timedOut"
  | "changedOnDisk"
  /** A save could not keep the old content in the history; `cause` says why. Nothing was written. */
  | "historyUnavailable"
  /** A save of a read-only file without replaceReadOnly. Nothing was written. */
  | "readOnly"
  | "alreadyExists"
  | "invalidName"
  | "clipboardUnavailable"
  | "trashUnavailable"
  | "notInRepository"
  | "other";

export type AppError =
  | { type: "InvalidRootPath" }
  | { type: "PathNotAllowed" }
  | { type: "ScanCanceled" }
  // `path`: the file or folder it concerns, when the core knows it.
  // `cause`: for "historyUnavailable", the reason underneath (permissionDenied, noSpace, ...).
  | { type: "IoError"; message: string; reason?: ErrorReason; path?: string; cause?: ErrorReason }
  // The file on disk is no longer the one the write expected; nothing was written.
  | { type: "FileChanged"; reason?: ErrorReason; path?: string };

/** A push from the native side: another program changed the watched file. */
export interface FileChangedNotice {
  type: "fileChanged";
  /** The file's absolutePath, as the page sent it to read_env_file. */
  path: string;
}
