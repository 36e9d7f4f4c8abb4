// Keeps the index of every env file of the scan up to date in the
// background: after each scan (and rescan, save, loader choice) the files
// the index does not hold as they are now are read, a batch at a time, and
// never waited on by a gesture. The search dialog and the file list draw
// from it.

import type { CommandClient } from "@/lib/client";
import { SearchIndex } from "@/lib/search/searchIndex";
import type { AppError, EnvDocument, EnvReadEntry, ProjectGroup } from "@/lib/types";
import type { PageState } from "@/state/reducer";
import { loaderOfFolder } from "@/state/selectors";
import { createListeners, type PageStore } from "@/state/store";

/**
 * User-timing marks: the first read asked for after the index was complete
 * (or empty), and the moment every file asked for is in it again, so that a
 * bench can time the reading in the app itself.
 */
export const INDEX_READING_MARK = "tessary-page:index-reading";
export const INDEX_READY_MARK = "tessary-page:index-ready";

/** Files per read_env_files call: small enough that the first results come soon and one answer stays a few MB. */
export const READ_BATCH = 100;

export interface SearchProgress {
  /** Files listed but not read yet. */
  pending: number;
  /** Files listed. */
  total: number;
}

export interface SearchKeeper {
  readonly index: SearchIndex;
  /** Raised at every change of the index: what views subscribe to. */
  version(): number;
  subscribe(listener: () => void): () => void;
  progress(): SearchProgress;
  /** Follows the store's scans and loader choices for as long as it lives; returns the function that stops it. */
  follow(store: PageStore): () => void;
  /** Reads these files again (an outside change was heard of). */
  refresh(paths: readonly string[]): void;
  /** The page itself knows what `path` holds now (it read or wrote it). */
  known(path: string, document: EnvDocument): void;
  /** Settles once no read is asked for or under way (for tests and the end-to-end driver). */
  idle(): Promise<void>;
}

function isLeftForLater(entry: EnvReadEntry): entry is Extract<EnvReadEntry, { error: AppError }> {
  return "error" in entry && entry.notRead === "later";
}

export function createSearchKeeper(client: Pick<CommandClient, "readEnvFiles">): SearchKeeper {
  const index = new SearchIndex();
  const { notify, subscribe } = createListeners();
  let version = 0;
  const changed = () => {
    version++;
    notify();
  };
  // Paths to read, and for each path the number of its latest ask: an answer
  // to an older ask (the file was asked for again since) is dropped.
  const queue = new Set<string>();
  const asks = new Map<string, number>();
  let asked = 0;
  let reading: Promise<void> | null = null;

  const ask = (paths: readonly string[]) => {
    for (const path of paths) {
      queue.add(path);
      asks.set(path, ++asked);
    }
    // Started in a later task: the reads a gesture asks for in this one (the
    // file the user waits for after a scan) reach the host first.
    if (paths.length > 0 && reading === null) {
      globalThis.performance?.mark?.(INDEX_READING_MARK);
      reading = new Promise((started) => setTimeout(started, 0))
        .then(pump)
        .finally(() => {
          reading = null;
          globalThis.performance?.mark?.(INDEX_READY_MARK);
        });
    }
  };

  // Files the host left for a later call (its answer was full) are asked
  // for first in the next one. When a call settled none of its files, the
  // next asks for the first of them alone: an answer of its own always has
  // room for it. A host that leaves even that for later has it listed as
  // not read, rather than asked for again and again.
  const askFirst = (paths: readonly string[]) => {
    const rest = [...queue];
    queue.clear();
    for (const path of [...paths, ...rest]) queue.add(path);
  };

  async function pump(): Promise<void> {
    const readMany = client.readEnvFiles;
    if (!readMany) return;
    let size = READ_BATCH;
    while (queue.size > 0) {
      const batch = [...queue].slice(0, size);
      for (const path of batch) queue.delete(path);
      const sent = batch.map((path) => asks.get(path));
      try {
        const entries = await readMany(batch);
        if (!Array.isArray(entries)) throw new Error("Malformed read answer");
        const current = entries.filter((entry, i) => entry?.path === batch[i] && asks.get(batch[i]!) === sent[i]);
        index.applyEntries(current);
        const later = current.filter(isLeftForLater);
        const settled = current.some((entry) => !isLeftForLater(entry));
        if (later.length > 0 && !settled && batch.length === 1) {
          for (const entry of later) index.applyError(entry.path, entry.error);
        } else {
          askFirst(later.map((entry) => entry.path));
        }
        size = later.length > 0 && !settled ? 1 : READ_BATCH;
      } catch (failure) {
        // The whole call failed (not one file): each file is listed with why.
        const error = { type: "IoError" as const, message: failure instanceof Error ? failure.message : String(failure) };
        batch.forEach((path, i) => {
          if (asks.get(path) === sent[i]) index.applyError(path, error);
        });
      }
      changed();
    }
  }

  return {
    index,
    version: () => version,
    subscribe,
    progress() {
      let pending = 0;
      for (const file of index.files.values()) if (file.status === "pending") pending++;
      return { pending, total: index.files.size };
    },
    follow(store) {
      let groups: ProjectGroup[] | null = null;
      let readAs: PageState["readAs"] | null = null;
      const sync = () => {
        const state = store.getState();
        if (state.groups === groups && state.readAs === readAs) return;
        groups = state.groups;
        readAs = state.readAs;
        // A group's files are read as its folder's loader (as the table reads them).
        ask(index.syncScan(state.groups, (group) => loaderOfFolder(state, group.rootPath)));
        changed();
      };
      sync();
      return store.subscribe(sync);
    },
    refresh(paths) {
      ask(paths.filter((path) => index.files.has(path)));
    },
    known(path, document) {
      if (!index.files.has(path)) return;
      asks.set(path, ++asked);
      queue.delete(path);
      index.applyDocument(path, document);
      changed();
    },
    async idle() {
      while (reading) await reading;
    },
  };
}
