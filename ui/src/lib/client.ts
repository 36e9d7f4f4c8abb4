// Command client: the commands of the core service and the native
// folder picker, over the host's bridge. The only module that touches it.

import { getBridge, type CloseQuestionTexts } from "@/lib/bridge";
import { textLines } from "@/lib/lineModel";
import type { AppError, EnvDocument, EnvDocumentAnswer, EnvReadEntry, GitStatusEntry, PathRefused, ScanResult, WriteOptions } from "@/lib/types";
import type { UsageReport } from "@/lib/usages/types";
import type { EnvFileRef, ErrorReason, HistoryFile, HistoryListing, HistoryVersionText } from "@/lib/types";

/**
 * A command that the core service answered with a failure. `value` is the
 * failure exactly as received (an AppError object or a bare string); the
 * page never shows it, only the operation's fixed text.
 */
export class CommandError extends Error {
  readonly command: string;
  readonly value: unknown;

  constructor(command: string, value: unknown) {
    super(`${command} failed`);
    this.name = "CommandError";
    this.command = command;
    this.value = value;
  }
}

/**
 * Sends one command; resolves with its JSON result. A failure answered by
 * the core rejects with CommandError; a fault inside the page (no bridge, a
 * throwing bridge) rejects with that Error itself.
 */
export async function invokeCommand<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const pending = getBridge().invoke({ ...args, cmd });
  try {
    return (await pending) as T;
  } catch (failure) {
    // Values that crossed the bridge are JSON, never Error objects: an Error
    // here was thrown by page code and keeps its own message.
    if (failure instanceof Error) throw failure;
    throw new CommandError(cmd, failure);
  }
}

export function scanEnvFiles(rootPath: string): Promise<ScanResult> {
  return invokeCommand<ScanResult>("scan_env_files", { rootPath });
}

/**
 * Reads one file of the last scan. The page holds its lines as the text cut
 * into lines (every line keeps its bytes, blanks included); the core's own
 * records of the lines are left aside.
 */
export async function readEnvFile(path: string): Promise<EnvDocument> {
  const answer = await invokeCommand<EnvDocumentAnswer>("read_env_file", { path });
  if (!answer || typeof answer.text !== "string") return answer as unknown as EnvDocument;
  return { ...answer, lines: textLines(answer.text) };
}

/**
 * Reads many files of the last scan in one call: one entry per path in the
 * same order, each with its file record, text and content hash or, for a
 * file refused or unreadable, its error.
 */
export function readEnvFiles(paths: string[]): Promise<EnvReadEntry[]> {
  return invokeCommand<EnvReadEntry[]>("read_env_files", { paths });
}

/**
 * Writes `content` as the whole file. With `expectedHash` the core first
 * checks that the file still holds the bytes of that digest and otherwise
 * fails with {"type":"FileChanged"}, writing nothing. The history's options
 * are sent only when given (see WriteOptions); failures of reason
 * "historyUnavailable" and "readOnly" wrote nothing either.
 */
export async function writeEnvFile(
  path: string,
  content: string,
  options: WriteOptions,
  expectedHash?: string,
): Promise<void> {
  const sent: Record<string, unknown> = { createBackup: options.createBackup };
  if (options.keepHistory !== undefined) sent.keepHistory = options.keepHistory;
  if (options.versionsKept !== undefined) sent.versionsKept = options.versionsKept;
  if (options.replaceReadOnly !== undefined) sent.replaceReadOnly = options.replaceReadOnly;
  const message: Record<string, unknown> = { path, content, options: sent };
  if (expectedHash !== undefined) message.expectedHash = expectedHash;
  await invokeCommand("write_env_file", message);
}

/** True for the core's answer that the file changed on disk since it was read. */
export function isFileChanged(failure: unknown): boolean {
  if (!(failure instanceof CommandError)) return false;
  const value = failure.value as { type?: unknown } | null;
  return typeof value === "object" && value !== null && value.type === "FileChanged";
}

/** The reason of a failed command (IoError, FileChanged), or undefined. */
export function failureReason(failure: unknown): ErrorReason | undefined {
  if (!(failure instanceof CommandError)) return undefined;
  const value = failure.value as { reason?: unknown } | null;
  return typeof value === "object" && value !== null && typeof value.reason === "string"
    ? (value.reason as ErrorReason)
    : undefined;
}

/** The versions of the file at `path` (its absolutePath; the file may be gone). */
export function listHistory(path: string): Promise<HistoryListing> {
  return invokeCommand<HistoryListing>("list_history", { path });
}

/** One version's text (or a copy beside the file's, by its id). */
export function readHistoryVersion(path: string, versionId: string): Promise<HistoryVersionText> {
  return invokeCommand<HistoryVersionText>("read_history_version", { path, versionId });
}

/** Deletes one version; answers the listing afterwards. */
export function deleteHistoryVersion(path: string, versionId: string): Promise<HistoryListing> {
  return invokeCommand<HistoryListing>("delete_history_version", { path, versionId });
}

/** Deletes every version of the file; answers the (empty) listing. */
export function deleteHistory(path: string): Promise<HistoryListing> {
  return invokeCommand<HistoryListing>("delete_history", { path });
}

/**
 * Moves the copies that earlier saves left beside the file (listing's
 * `beside`; one by its id, or all) into the history: each is kept, checked
 * by its hash, then removed from the folder. Answers the listing afterwards;
 * a copy the history could not take stays ("historyUnavailable").
 */
export function moveBesideIntoHistory(path: string, versionId?: string): Promise<HistoryListing> {
  return invokeCommand<HistoryListing>("move_beside_into_history", versionId === undefined ? { path } : { path, versionId });
}

/**
 * Appends `pattern` as a line to the .gitignore in the folder of the env
 * file at `path` (made when absent; a last line without a line feed gets
 * one first). Answers that .gitignore's path and whether the line was added
 * (false: it was there already). Fails with reason "notInRepository",
 * "invalidName" (a pattern with a line break) or "readOnly".
 */
export function addToGitignore(path: string, pattern: string): Promise<{ path: string; added: boolean }> {
  return invokeCommand<{ path: string; added: boolean }>("add_to_gitignore", { path, pattern });
}

/**
 * Makes `name` (".env" or ".env.<letters, digits, . - _>") in `folder` (a
 * folder inside the scanned one) holding `content`, mode 0600; answers its
 * record, which the page may open at once. Fails with reason "invalidName"
 * or "alreadyExists" (nothing is replaced), or PathNotAllowed.
 */
export function createEnvFile(folder: string, name: string, content: string): Promise<EnvFileRef> {
  return invokeCommand<EnvFileRef>("create_env_file", { folder, name, content });
}

/** Makes `name` beside the file at `path` as a copy of it (bytes and mode); answers its record. */
export function duplicateEnvFile(path: string, name: string): Promise<EnvFileRef> {
  return invokeCommand<EnvFileRef>("duplicate_env_file", { path, name });
}

/**
 * Moves the file at `path` to the desktop's trash (it can be got back from
 * there); the file is no longer one the core admits. Fails with reason
 * "trashUnavailable" when no trash can take it.
 */
export async function trashEnvFile(path: string): Promise<void> {
  await invokeCommand("trash_env_file", { path });
}

/**
 * Puts one value on the desktop clipboard; 30 seconds later the core clears
 * the clipboard if it still holds that value. Fails with reason
 * "clipboardUnavailable" (the devhost, or no display): never silently.
 */
export async function copyValue(value: string): Promise<void> {
  await invokeCommand("copy_value", { value });
}

/** Every file inside the scanned folder that has history, those deleted since included. */
export function historyFiles(): Promise<HistoryFile[]> {
  return invokeCommand<HistoryFile[]>("history_files");
}

export async function cancelScan(): Promise<void> {
  await invokeCommand("cancel_scan");
}

/**
 * Where git stands on each of `paths` (absolutePaths of the last scan), one
 * entry per path in the same order; a path the host refuses gets an entry
 * with its error instead of a state.
 */
export function gitStatus(paths: string[]): Promise<GitStatusEntry[]> {
  return invokeCommand<GitStatusEntry[]>("git_status", { paths });
}

/**
 * The files whose outside changes the page wants to hear of (the open file
 * and those its views show), in place of those named before. Reads do not
 * change what is watched. Answers the paths the host refused, each with its
 * error; the others are watched.
 */
export function watchFiles(paths: string[]): Promise<PathRefused[]> {
  return invokeCommand<PathRefused[]>("watch_files", { paths });
}

/**
 * Removes the copies that interrupted saves left beside the file at `path`
 * (those its document counts); answers how many were removed.
 */
export function removeLeftoverTemps(path: string): Promise<number> {
  return invokeCommand<number>("remove_leftover_temps", { path });
}

/** One manifest of a project folder or a folder above it: its text, or why it could not be read. */
export type ManifestFile = { name: string; text: string } | { name: string; error: AppError };

/** A folder's manifests (package.json, composer.json, Gemfile, compose files, ...). */
export interface ManifestFolder {
  path: string;
  files: ManifestFile[];
}

/**
 * The manifests of the project folder `rootPath` and of each folder above it
 * up to the scanned folder, nearest first: what tells how the project loads
 * its env files.
 */
export function readProjectFiles(rootPath: string): Promise<ManifestFolder[]> {
  return invokeCommand<ManifestFolder[]>("read_project_files", { rootPath });
}

/**
 * Where the code of the project folder `rootPath` (a folder of the last
 * scan) reads environment variables. Runs on a worker of its own; a new scan
 * ends it with a ScanCanceled failure.
 */
export function findUsages(rootPath: string): Promise<UsageReport> {
  return invokeCommand<UsageReport>("find_usages", { rootPath });
}

/**
 * Opens `path`, a file of the last find_usages answer (absolute), with the
 * desktop's default application for it; any other file is refused.
 */
export function openUsageFile(path: string): Promise<void> {
  return invokeCommand<void>("open_usage_file", { path });
}

/** Native folder picker (one folder), opened at `start`; the chosen path, or null when dismissed. */
export async function openFolderDialog(start?: string): Promise<string | null> {
  const chosen = await getBridge().pickFolder(start);
  return typeof chosen === "string" && chosen !== "" ? chosen : null;
}

/**
 * Hands the host the texts of its own question before the window closes with
 * unsaved edits, in the page's language; a host that asks none ignores them.
 */
export async function setCloseQuestion(texts: CloseQuestionTexts): Promise<void> {
  await getBridge().setCloseQuestion?.(texts);
}

export interface CommandClient {
  scanEnvFiles: typeof scanEnvFiles;
  readEnvFile: typeof readEnvFile;
  readEnvFiles?: typeof readEnvFiles;
  writeEnvFile: typeof writeEnvFile;
  cancelScan: typeof cancelScan;
  gitStatus: typeof gitStatus;
  watchFiles?: typeof watchFiles;
  removeLeftoverTemps?: typeof removeLeftoverTemps;
  readProjectFiles?: typeof readProjectFiles;
  findUsages?: typeof findUsages;
  openUsageFile?: typeof openUsageFile;
  openFolderDialog: typeof openFolderDialog;
  setCloseQuestion?: typeof setCloseQuestion;
  listHistory?: typeof listHistory;
  readHistoryVersion?: typeof readHistoryVersion;
  deleteHistoryVersion?: typeof deleteHistoryVersion;
  deleteHistory?: typeof deleteHistory;
  historyFiles?: typeof historyFiles;
  moveBesideIntoHistory?: typeof moveBesideIntoHistory;
  addToGitignore?: typeof addToGitignore;
  createEnvFile?: typeof createEnvFile;
  duplicateEnvFile?: typeof duplicateEnvFile;
  trashEnvFile?: typeof trashEnvFile;
  copyValue?: typeof copyValue;
}

export const commandClient: CommandClient = {
  scanEnvFiles,
  readEnvFile,
  readEnvFiles,
  writeEnvFile,
  cancelScan,
  gitStatus,
  watchFiles,
  removeLeftoverTemps,
  readProjectFiles,
  findUsages,
  openUsageFile,
  openFolderDialog,
  setCloseQuestion,
  listHistory,
  readHistoryVersion,
  deleteHistoryVersion,
  deleteHistory,
  historyFiles,
  moveBesideIntoHistory,
  addToGitignore,
  createEnvFile,
  duplicateEnvFile,
  trashEnvFile,
  copyValue,
};
