// Small records for page tests.

import { parseRawText } from "@/lib/lineModel";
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

/** A document as the core would answer for `file` holding `text`. */
export function documentOf(file: EnvFileRef, text: string): EnvDocument {
  return { file, lines: parseRawText(text) };
}
