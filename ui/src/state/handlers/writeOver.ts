// The one way the page writes a whole file: the save of the open file, a
// change made in many files at once, and whatever else replaces a file's
// bytes. A write is made over the bytes the page read (the digest it
// expects on disk), and once it is on disk the page knows what the file
// holds without reading it again: the record the file list shows takes the
// bytes written and when, and the search index takes the file as written.

import { contentHash } from "@/lib/contentHash";
import type { EnvDocument, WriteOptions } from "@/lib/types";
import type { HandlerContext } from "@/state/handlers/context";

export interface WriteOver {
  path: string;
  /** The whole new text, with the file's own line ends. */
  content: string;
  /** The digest of the bytes the page expects on disk; the write fails with FileChanged when they differ. */
  expectedHash: string | undefined;
  /** The document the content was made from (its record and line ending). */
  base: EnvDocument;
  /** The lines of `content`, as the page holds them. */
  lines: string[];
  /** False to save without keeping a version (the user chose so after the history failed). */
  keepHistory?: boolean;
  /** Replace a read-only file all the same (the user chose so). */
  replaceReadOnly?: boolean;
}

/** What is on disk after a write: the size and time the file list shows, and the digest of the bytes. */
export interface Written {
  path: string;
  size: number;
  modifiedAt: number;
  contentHash: string;
  /** Whether the old content was kept as a version in the history. */
  kept: boolean;
}

/**
 * Writes `content` over the file, the old content first kept in the history
 * when that setting is on (and the number of versions kept sent with it).
 * Throws what the write failed with, before or during it; nothing is
 * recorded then.
 */
export async function writeOver(ctx: HandlerContext, write: WriteOver): Promise<Written> {
  const { client, getState, search } = ctx;
  const { path, content, expectedHash, base, lines } = write;
  // Before the write: a digest that cannot be made fails the save, not what follows it.
  const hash = await contentHash(content);
  const { keepHistory, versionsKept } = getState();
  const kept = keepHistory && write.keepHistory !== false;
  // No copy beside the file any more: git would not ignore it.
  const options: WriteOptions = { createBackup: false, keepHistory: kept, versionsKept };
  if (write.replaceReadOnly) options.replaceReadOnly = true;
  await client.writeEnvFile(path, content, options, expectedHash);
  const written: Written = {
    path,
    size: new TextEncoder().encode(content).length,
    // The write's own time, to the millisecond.
    modifiedAt: Date.now(),
    contentHash: hash,
    kept,
  };
  const file = { ...base.file, size: written.size, modifiedAt: written.modifiedAt };
  search.known(path, { ...base, file, lines, text: content, contentHash: hash });
  return written;
}
