// Changing one key's value, or renaming the key, in many files at once: what
// each chosen file becomes, or why it is left alone. Pure: the writing, the
// hash checks and the open file's edits are the caller's.

import { isValidKey } from "@/lib/keyRule";
import { joinLines, withLineEnding } from "@/lib/lineModel";
import { readLines, valueMap, type LoaderId } from "@/lib/reading/reading";
import { renameKeyReadBack, setValue } from "@/lib/reading/writeBack";
import type { EnvDocument } from "@/lib/types";

export interface PlanFile {
  document: EnvDocument;
  /** The lines to change, when not the document's: the open file's unsaved edits. */
  lines?: readonly string[];
  /** The loader the file's project is read with. */
  loader: LoaderId;
}

export type RefusalReason =
  /** No document was given for the path. */
  | "notRead"
  /** The file does not set the key (any more). */
  | "notSet"
  /** The file's loader cannot read the new value (or the renamed key) back as it should. */
  | "cannotWrite"
  /** Rename: the file already sets the new key (`key`). */
  | "keyExists";

export type FilePlan =
  | {
      path: string;
      kind: "write";
      /** The file's new lines, for the editor when it is the open file. */
      lines: string[];
      /** The whole new file, in the file's own line ending. */
      content: string;
      /** The hash of the bytes the change was made on: the write is refused if the file no longer holds them. */
      expectedHash: string;
      /** Every common loader reads the value written as typed (else only the project's does). */
      portable: boolean;
    }
  /** The file already gives the key that value: nothing to write. */
  | { path: string; kind: "unchanged" }
  | { path: string; kind: "refused"; reason: RefusalReason; key?: string };

/** Why a rename is refused before any file is looked at. */
export type RenameRefusal = "invalidKey" | "sameKey";

type Change = (file: PlanFile, lines: readonly string[], path: string) => FilePlan;

function plan(files: readonly PlanFile[], chosen: readonly string[], key: string, change: Change): FilePlan[] {
  const byPath = new Map(files.map((file) => [file.document.file.absolutePath, file]));
  return chosen.map((path): FilePlan => {
    const file = byPath.get(path);
    if (!file) return { path, kind: "refused", reason: "notRead" };
    const lines = file.lines ?? file.document.lines;
    if (!valueMap(readLines(lines, file.loader)).has(key)) return { path, kind: "refused", reason: "notSet" };
    return change(file, lines, path);
  });
}

function written(file: PlanFile, path: string, lines: string[], portable: boolean): FilePlan {
  return {
    path,
    kind: "write",
    lines,
    content: withLineEnding(joinLines(lines), file.document.lineEnding),
    expectedHash: file.document.contentHash,
    portable,
  };
}

/**
 * `key` set to `value` in each of the `chosen` files (paths, in the order
 * answered), on every line that sets it, in the plainest form that the
 * file's loader reads back as `value` (as the table writes a value). A file
 * whose loader already reads `value` is "unchanged".
 */
export function changeEverywhere(files: readonly PlanFile[], chosen: readonly string[], key: string, value: string): FilePlan[] {
  return plan(files, chosen, key, (file, lines, path) => {
    const reading = readLines(lines, file.loader);
    if (reading.variables.every((variable) => variable.key !== key || variable.value === value)) {
      return { path, kind: "unchanged" };
    }
    const result = setValue(lines, key, value, file.loader);
    // Checked on the result as a whole: what the program will get.
    if (!result || valueMap(readLines(result.lines, file.loader)).get(key) !== value) {
      return { path, kind: "refused", reason: "cannotWrite" };
    }
    return written(file, path, result.lines, result.portable);
  });
}

/**
 * `key` renamed to `newKey` on every line that sets it in each of the
 * `chosen` files; values and everything else on those lines stay. A file
 * that already sets `newKey` is refused ("keyExists", naming it), since the
 * two would become one. The whole rename is refused when `newKey` is not a
 * key every loader reads, or is `key` itself.
 */
export function renameEverywhere(
  files: readonly PlanFile[],
  chosen: readonly string[],
  key: string,
  newKey: string,
): FilePlan[] | { refused: RenameRefusal } {
  if (!isValidKey(newKey)) return { refused: "invalidKey" };
  if (newKey === key) return { refused: "sameKey" };
  return plan(files, chosen, key, (file, lines, path) => {
    if (valueMap(readLines(lines, file.loader)).has(newKey)) return { path, kind: "refused", reason: "keyExists", key: newKey };
    // The loader must read the same value under the new name, and the old key no more.
    const renamed = renameKeyReadBack(lines, key, newKey, file.loader);
    if (!renamed) return { path, kind: "refused", reason: "cannotWrite" };
    return written(file, path, renamed, true);
  });
}
