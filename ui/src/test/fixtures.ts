// Small records for page tests.

import { createHash } from "node:crypto";
import { textLines } from "@/lib/lineModel";
import type { EnvDocument, EnvFileRef, ProjectGroup } from "@/lib/types";

export function fileRef(absolutePath: string, extra: Partial<EnvFileRef> = {}): EnvFileRef {
  const slash = absolutePath.lastIndexOf("/");
  return {
    id: `id:${absolutePath}`,
    absolutePath,
    fileName: absolutePath.slice(slash + 1),
    folderPath: absolutePath.slice(0, slash),
    size: 12,
    modifiedAt: 0,
    ...extra,
  };
}

export function group(folder: string, fileNames: string[]): ProjectGroup {
  return {
    id: `id:${folder}`,
    name: folder.slice(folder.lastIndexOf("/") + 1),
    rootPath: folder,
    envFiles: fileNames.map((name) => fileRef(`${folder}/${name}`)),
  };
}

/** The core's digest of `text` as the file's UTF-8 bytes. */
export function hashOf(text: string): string {
  return `sha256:${createHash("sha256").update(text, "utf8").digest("hex")}`;
}

/** "\r\n" when most line ends of `text` are CRLF, as the core decides. */
export function lineEndingOf(text: string): "\n" | "\r\n" {
  const ends = text.split("\n").length - 1;
  const crlf = text.split("\r\n").length - 1;
  return crlf * 2 > ends ? "\r\n" : "\n";
}

/** The document of `file` holding `text`, as the page holds it (and the fake core answers it: the page takes the lines from the text). */
export function documentOf(file: EnvFileRef, text: string): EnvDocument {
  const lines = textLines(text);
  return { file, lines, text, contentHash: hashOf(text), lineEnding: lineEndingOf(text) };
}
