// A failure as a sentence for people: what went wrong, with the path, in the
// page's language, and what to do next where there is something to do. The
// core's errors keep their wire form; an OS failure's number is the one the
// message ends with ("... (os error 13)"), the path is the one the page asked
// about.

import { CommandError } from "@/lib/client";
import type { TranslationKey } from "@/lib/i18n";
import type { AppError } from "@/lib/types";

/** What the page was doing with `path` when it failed. */
export type FailedAction = "read" | "write" | "scan";

type T = (key: TranslationKey, values?: Record<string, string | number>) => string;

/** A sentence of the tables and its values: kept as such, it is said again in a language chosen later. */
export interface FailureText {
  key: TranslationKey;
  values: Record<string, string | number>;
}

const OS_ERROR = /\(os error (\d+)\)$/;

// The OS error numbers of Linux that have a sentence of their own.
const ENOENT = 2;
const EPERM = 1;
const EACCES = 13;
const ENOTDIR = 20;
const EFBIG = 27;
const ENOSPC = 28;
const EROFS = 30;
const EDQUOT = 122;

/** The core's error inside a failure, when the core answered one. */
export function appErrorOf(failure: unknown): AppError | null {
  if (!(failure instanceof CommandError)) return null;
  const value = failure.value as { type?: unknown } | null;
  return value && typeof value === "object" && typeof value.type === "string" ? (value as AppError) : null;
}

/** The OS error number an IoError's message ends with; null when it names none. */
export function osErrorOf(error: AppError): number | null {
  if (error.type !== "IoError") return null;
  const number = OS_ERROR.exec(error.message)?.[1];
  return number === undefined ? null : Number(number);
}

/** The sentence for `failure` while doing `action` with `path`. */
export function failureSentence(failure: unknown, action: FailedAction, path: string, t: T): string {
  const { key, values } = failureText(failure, action, path);
  return t(key, values);
}

/** Which sentence says `failure` while doing `action` with `path`, and its values. */
export function failureText(failure: unknown, action: FailedAction, path: string): FailureText {
  const say = (key: TranslationKey, reason?: string): FailureText => ({
    key,
    values: reason === undefined ? { path } : { path, reason },
  });
  const error = appErrorOf(failure);
  if (!error) {
    // A fault inside the page: its own words are all there is.
    return say("failedOther", failure instanceof Error && failure.message !== "" ? failure.message : String(failure));
  }
  switch (error.type) {
    case "InvalidRootPath":
      return say("folderGone");
    case "PathNotAllowed":
      return say("failedNotAllowed");
    case "FileChanged":
      return say("failedChanged");
    case "ScanCanceled":
      return say("scanCanceledStatus");
    case "RegexError":
      return say("failedOther", error.type);
    case "IoError":
      break;
  }
  const message = error.message;
  switch (osErrorOf(error)) {
    case EACCES:
    case EPERM:
      return say(action === "write" ? "failedWritePermission" : "failedReadPermission");
    case EROFS:
      return say("failedReadOnly");
    case ENOSPC:
    case EDQUOT:
      return say("failedNoSpace");
    case ENOENT:
    case ENOTDIR:
      return say(action === "scan" ? "folderGone" : "failedGone");
    case EFBIG:
      return say("failedTooLarge");
  }
  if (message.startsWith("file is too large")) return say("failedTooLarge");
  if (message === "not a regular file") return say("failedNotRegular");
  return say("failedOther", message.replace(OS_ERROR, "").trim());
}
