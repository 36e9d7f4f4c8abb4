// A failure as a sentence for people: what went wrong, with the path, in the
// page's language, and what to do next where there is something to do. The
// sentence is chosen by the kind of the core's error and its reason, never
// by the words of its message, which the core may change; the path is the
// one the page asked about.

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

// An OS error's message ends with its number, which says nothing to people.
const OS_ERROR_NUMBER = /\s*\(os error \d+\)$/;

/** The core's error inside a failure, when the core answered one. */
export function appErrorOf(failure: unknown): AppError | null {
  if (!(failure instanceof CommandError)) return null;
  const value = failure.value as { type?: unknown } | null;
  return value && typeof value === "object" && typeof value.type === "string" ? (value as AppError) : null;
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
    case "IoError":
      break;
  }
  switch (error.reason) {
    case "permissionDenied":
      if (action !== "write") return say("failedReadPermission");
      // The new copy is made beside the file: a folder that refuses it is
      // named, since making the file itself writable would not help.
      if (error.path !== undefined && error.path !== "" && error.path !== path) {
        return { key: "failedWriteFolderPermission", values: { path, folder: error.path } };
      }
      return say("failedWritePermission");
    case "readOnlyFileSystem":
      return say("failedReadOnly");
    case "noSpace":
      return say("failedNoSpace");
    case "notFound":
      return say(action === "scan" ? "folderGone" : "failedGone");
    case "tooLarge":
      return say("failedTooLarge");
    case "notRegularFile":
      return say("failedNotRegular");
    default:
      return say("failedOther", error.message.replace(OS_ERROR_NUMBER, ""));
  }
}
