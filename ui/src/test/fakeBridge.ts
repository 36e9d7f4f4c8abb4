// The one test double of the page: a stand-in for the host's bridge. Each
// command is answered by a handler; a handler that throws (or returns a
// rejected promise) makes the command fail with the thrown value, exactly as
// the host rejects with the core's failure JSON.

import type { BridgeMessage, CloseQuestionTexts, TessaryBridge } from "@/lib/bridge";
import type { GitFileStatus, GitState, HistoryListing } from "@/lib/types";

export type CommandHandler = (message: BridgeMessage) => unknown;

export interface FakeBridgeOptions {
  commands?: Record<string, CommandHandler>;
  /** Answer of the folder picker: a path, null (dismissed) or a function. */
  pickFolder?: string | null | (() => string | null | Promise<string | null>);
}

export interface FakeBridge extends TessaryBridge {
  /** Every message sent through invoke, in order. */
  readonly calls: BridgeMessage[];
  readonly pickFolderCalls: number;
  /** Where each picker was asked to open (undefined: the default place). */
  readonly pickFolderStarts: (string | undefined)[];
  /** The close question texts handed over, in order. */
  readonly closeQuestions: CloseQuestionTexts[];
  /** Replace or add a command handler. */
  on(cmd: string, handler: CommandHandler): void;
  /** Pushes a notice, as JSON text, to every listener subscribed through onNotice. */
  emitNotice(notice: unknown): void;
  onNotice(listener: (noticeJsonText: string) => void): () => void;
}

export function createFakeBridge(options: FakeBridgeOptions = {}): FakeBridge {
  const handlers = new Map(Object.entries(options.commands ?? {}));
  const calls: BridgeMessage[] = [];
  const noticeListeners = new Set<(noticeJsonText: string) => void>();
  const closeQuestions: CloseQuestionTexts[] = [];
  let pickFolderCalls = 0;
  const pickFolderStarts: (string | undefined)[] = [];
  return {
    calls,
    pickFolderStarts,
    closeQuestions,
    async setCloseQuestion(texts) {
      closeQuestions.push(structuredClone(texts));
      return null;
    },
    get pickFolderCalls() {
      return pickFolderCalls;
    },
    on(cmd, handler) {
      handlers.set(cmd, handler);
    },
    emitNotice(notice) {
      const text = JSON.stringify(notice);
      for (const listener of [...noticeListeners]) listener(text);
    },
    onNotice(listener) {
      noticeListeners.add(listener);
      return () => noticeListeners.delete(listener);
    },
    async invoke(message) {
      calls.push(structuredClone(message));
      const handler = handlers.get(message.cmd);
      // An unknown name fails as the core does, with a bare string.
      if (!handler) throw `command ${message.cmd} not found`;
      return handler(message);
    },
    async pickFolder(start?: string) {
      pickFolderCalls += 1;
      pickFolderStarts.push(start);
      const answer = options.pickFolder ?? null;
      return typeof answer === "function" ? answer() : answer;
    },
  };
}

/**
 * A git_status handler answering as the core does: one record per path, in
 * order, from `states` (a state, or a state with its backupIgnored; paths
 * not listed are in no repository). A paths argument that is not a list of
 * texts fails with a bare string, like other bad arguments.
 */
export function fakeGitStatus(
  states: Record<string, GitState | { state: GitState; backupIgnored: boolean }> = {},
): CommandHandler {
  return ({ paths }) => {
    if (!Array.isArray(paths) || !paths.every((path) => typeof path === "string")) {
      throw "invalid args `paths` for command `git_status`";
    }
    return paths.map((path: string): GitFileStatus => {
      const entry = states[path] ?? "none";
      const { state, backupIgnored } = typeof entry === "string" ? { state: entry, backupIgnored: true } : entry;
      const known = state !== "none" && state !== "unknown";
      return { path, state, backupIgnored: known ? backupIgnored : null };
    });
  };
}

/** Installs `bridge` as the host's bridge; returns a function that removes it. */
export function installFakeBridge(bridge: TessaryBridge): () => void {
  window.__TESSARY_BRIDGE__ = bridge;
  return () => {
    delete window.__TESSARY_BRIDGE__;
  };
}

/** A promise with its settle functions, to hold a command open in a test. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * A read_project_files handler answering as the core does from `folders`
 * (folder path to its manifests' texts, or an error record): the asked
 * folder and each one above it up to `root`, nearest first; a folder
 * outside `root` is refused.
 */
export function fakeProjectFiles(root: string, folders: Record<string, Record<string, string | { error: unknown }>>): CommandHandler {
  return ({ rootPath }) => {
    if (typeof rootPath !== "string") throw "invalid args `rootPath` for command `read_project_files`";
    if (rootPath !== root && !rootPath.startsWith(root + "/")) throw { type: "PathNotAllowed" };
    const answer = [];
    for (let folder = rootPath; ; folder = folder.slice(0, folder.lastIndexOf("/"))) {
      const files = Object.entries(folders[folder] ?? {}).map(([name, content]) =>
        typeof content === "string" ? { name, text: content } : { name, error: content.error },
      );
      answer.push({ path: folder, files });
      if (folder === root) break;
    }
    return answer;
  };
}

/**
 * A find_usages handler answering as the core does for the project folder
 * `root`: `places` (variable name to its places) as the answer's variables,
 * sorted by name; any other folder is refused.
 */
export function fakeUsages(root: string, places: Record<string, { path: string; line: number; text?: string }[]>): CommandHandler {
  return ({ rootPath }) => {
    if (typeof rootPath !== "string") throw "invalid args `rootPath` for command `find_usages`";
    if (rootPath !== root) throw { type: "PathNotAllowed" };
    const variables = Object.keys(places)
      .sort()
      .map((name) => ({
        name,
        places: places[name].map((p) => ({ path: p.path, line: p.line, column: 1, text: p.text ?? "" })),
      }));
    const skipped = { tooLarge: 0, binary: 0, symlink: 0, unreadable: 0, vanished: 0, folders: [], folderCount: 0 };
    return { rootPath: root, variables, filesRead: variables.length, skipped };
  };
}

/**
 * Handlers for the history commands, answering as the core does from an
 * in-memory history: `versions` per path, each with its text, newest first.
 * write_env_file is not among them: a test that saves adds a version with
 * keep(path, text). Unknown ids fail as the core's notFound.
 */
export function fakeHistory(initial: Record<string, { id: string; keptAt: number; text: string }[]> = {}) {
  const store = new Map(Object.entries(initial).map(([path, list]) => [path, [...list]]));
  const notFound = { type: "IoError", message: "No such file or directory (os error 2)", reason: "notFound" };
  const hash = (text: string) => `sha256:${text.length.toString(16).padStart(64, "0")}`;
  const listing = (path: string): HistoryListing => ({
    path,
    versions: (store.get(path) ?? []).map(({ id, keptAt, text }) => ({
      id,
      keptAt,
      size: new TextEncoder().encode(text).length,
      contentHash: hash(text),
    })),
    beside: [],
  });
  const handlers: Record<string, CommandHandler> = {
    list_history: ({ path }) => listing(path as string),
    read_history_version: ({ path, versionId }) => {
      const version = (store.get(path as string) ?? []).find((v) => v.id === versionId);
      if (!version) throw notFound;
      return { ...listing(path as string).versions.find((v) => v.id === versionId), text: version.text };
    },
    delete_history_version: ({ path, versionId }) => {
      const list = store.get(path as string) ?? [];
      if (!list.some((v) => v.id === versionId)) throw notFound;
      store.set(
        path as string,
        list.filter((v) => v.id !== versionId),
      );
      return listing(path as string);
    },
    delete_history: ({ path }) => {
      store.delete(path as string);
      return listing(path as string);
    },
    history_files: () =>
      [...store.entries()]
        .filter(([, list]) => list.length > 0)
        .map(([path, list]) => ({ path, versions: list.length, newestAt: list[0].keptAt, exists: true })),
  };
  return {
    handlers,
    keep(path: string, text: string, keptAt = Date.now()) {
      const id = `${String(keptAt).padStart(16, "0")}-${String(store.get(path)?.length ?? 0).padStart(16, "0")}`;
      store.set(path, [{ id, keptAt, text }, ...(store.get(path) ?? [])]);
      return id;
    },
  };
}
