// The kept versions of the open file: listed with their texts, deleted one
// by one or all at once, and copies that earlier saves left beside the file
// moved into the history. A failure is said in a toast and answers null.
// Restoring a version is an edit of the document (edits.ts).

import { failureSentence } from "@/lib/failures";
import type { HistoryListing } from "@/lib/types";
import type { HandlerContext } from "@/state/handlers/context";

/** One entry of a file's history, with its text: a kept version or a copy beside the file. */
export interface HistoryEntry {
  id: string;
  kind: "version" | "beside";
  /** When it was kept (a copy beside the file: when it was written), ms since the epoch. */
  at: number;
  size: number;
  /** A copy beside the file's name in its folder. */
  name?: string;
  text: string;
}

function failed({ notify, t }: HandlerContext, failure: unknown, path: string): null {
  notify.error(t("historyFailed", { reason: failureSentence(failure, "read", path, t) }));
  return null;
}

/** The entries of `listing` with their texts: the versions newest first, then the copies beside the file. */
async function withTexts(ctx: HandlerContext, listing: HistoryListing): Promise<HistoryEntry[]> {
  const { client } = ctx;
  const read = client.readHistoryVersion!;
  const versions = listing.versions.map(async (version): Promise<HistoryEntry> => ({
    id: version.id,
    kind: "version",
    at: version.keptAt,
    size: version.size,
    text: (await read(listing.path, version.id)).text,
  }));
  const beside = [...listing.beside].reverse().map(async (copy): Promise<HistoryEntry> => ({
    id: copy.id,
    kind: "beside",
    at: copy.modifiedAt,
    size: copy.size,
    name: copy.name,
    text: (await read(listing.path, copy.id)).text,
  }));
  return Promise.all([...versions, ...beside]);
}

/** What a change of the history answers: the entries after it, or null when it failed (and said so). */
async function entriesAfter(ctx: HandlerContext, path: string, change: () => Promise<HistoryListing>): Promise<HistoryEntry[] | null> {
  try {
    return await withTexts(ctx, await change());
  } catch (failure) {
    return failed(ctx, failure, path);
  }
}

/** The history of the file at `path`. */
export function historyOf(ctx: HandlerContext, path: string): Promise<HistoryEntry[] | null> {
  const { client } = ctx;
  if (!client.listHistory || !client.readHistoryVersion) return Promise.resolve(null);
  return entriesAfter(ctx, path, () => client.listHistory!(path));
}

export function deleteHistoryVersion(ctx: HandlerContext, path: string, id: string): Promise<HistoryEntry[] | null> {
  return entriesAfter(ctx, path, () => ctx.client.deleteHistoryVersion!(path, id));
}

export function deleteAllHistory(ctx: HandlerContext, path: string): Promise<HistoryEntry[] | null> {
  return entriesAfter(ctx, path, () => ctx.client.deleteHistory!(path));
}

/** Whether the core can move copies beside a file into the history. */
export function canMoveBeside(ctx: HandlerContext): boolean {
  return ctx.client.moveBesideIntoHistory !== undefined;
}

/** Moves one copy beside the file (by its id) into the history. */
export function moveBesideIntoHistory(ctx: HandlerContext, path: string, id: string): Promise<HistoryEntry[] | null> {
  const move = ctx.client.moveBesideIntoHistory;
  if (!move) return Promise.resolve(null);
  return entriesAfter(ctx, path, () => move(path, id));
}
