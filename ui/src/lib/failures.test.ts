import { describe, expect, test } from "vitest";
import { CommandError } from "@/lib/client";
import { failureSentence, type FailedAction } from "@/lib/failures";
import { translate } from "@/lib/i18n";
import type { ErrorReason } from "@/lib/types";

const io = (message: string, reason?: ErrorReason) => new CommandError("write_env_file", { type: "IoError", message, reason });
const PATH = "/p/app/.env";

describe("failures said to people", () => {
  // What the core answers (as the OS renders its errors) → the sentence shown.
  const cases: [string, unknown, FailedAction, string][] = [
    ["permission denied on save", io("Permission denied (os error 13)", "permissionDenied"), "write", "Tessary cannot write /p/app/.env: permission denied."],
    ["not permitted on save", io("Operation not permitted (os error 1)", "permissionDenied"), "write", "Tessary cannot write /p/app/.env: permission denied."],
    ["permission denied on read", io("Permission denied (os error 13)", "permissionDenied"), "read", "Tessary cannot read /p/app/.env: permission denied."],
    ["a folder that refuses the new copy", new CommandError("write_env_file", { type: "IoError", message: "Permission denied (os error 13)", reason: "permissionDenied", path: "/p/app" }), "write", "Tessary cannot write in the folder /p/app: permission denied."],
    ["the file itself refuses", new CommandError("write_env_file", { type: "IoError", message: "Permission denied (os error 13)", reason: "permissionDenied", path: PATH }), "write", "Tessary cannot write /p/app/.env: permission denied."],
    ["read-only file system", io("Read-only file system (os error 30)", "readOnlyFileSystem"), "write", "/p/app/.env is on a read-only file system, so it cannot be changed."],
    ["no space left", io("No space left on device (os error 28)", "noSpace"), "write", "There is no space left to save /p/app/.env. Free some space, then save again."],
    ["a file that is gone", io("No such file or directory (os error 2)", "notFound"), "write", "/p/app/.env no longer exists."],
    ["a scanned folder that is gone", io("No such file or directory (os error 2)", "notFound"), "scan", "The folder /p/app/.env no longer exists. Choose another folder."],
    ["a root that is no folder", new CommandError("scan_env_files", { type: "InvalidRootPath" }), "scan", "The folder /p/app/.env no longer exists. Choose another folder."],
    ["too large", io("file is too large (70000000 bytes; the limit is 64 MiB)", "tooLarge"), "read", "/p/app/.env is larger than 64 MiB, too large to open here."],
    ["not a regular file", io("not a regular file", "notRegularFile"), "read", "/p/app/.env is not a regular file."],
    ["another OS error keeps its words, not its number", io("Input/output error (os error 5)", "other"), "write", "/p/app/.env: Input/output error"],
    ["a fault inside the page", new Error("no bridge"), "write", "/p/app/.env: no bridge"],
    // The reason decides, whatever the words: a reworded or translated message changes nothing.
    ["a reworded message", io("Zugriff verweigert (os error 13)", "permissionDenied"), "read", "Tessary cannot read /p/app/.env: permission denied."],
    ["words that look like another reason", io("file is too large, says another program", "other"), "read", "/p/app/.env: file is too large, says another program"],
    ["an error from before reasons", io("No such file or directory (os error 2)"), "read", "/p/app/.env: No such file or directory"],
  ];
  test.each(cases)("%s", (_what, failure, action, sentence) => {
    expect(failureSentence(failure, action, PATH, translate)).toBe(sentence);
  });
});
