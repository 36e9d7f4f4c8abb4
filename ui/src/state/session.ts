// The page's state without React: the store, the settings flag, the handlers
// and the start-up restore. The page's entry builds a session and starts the
// restore before React and the views are loaded, so the remembered folder is
// scanned and its first file read while that code is still being fetched;
// the views then draw from the store as it stands.

import { commandClient, type CommandClient } from "@/lib/client";
import { applyLanguage, storedLanguage, translate, type Translate } from "@/lib/i18n";
import { hostNotices, type NoticeSource } from "@/lib/notices";
import { notify as toastNotify, type Notify } from "@/lib/notify";
import { storedLoaderChoices } from "@/lib/projectLoader";
import { BACKUP_KEY, browserStorage, KEEP_HISTORY_KEY, LAST_ROOT_KEY, VERSIONS_KEPT_KEY, type KeyValueStorage } from "@/lib/storage";
import { createHandlers, type Handlers } from "@/state/handlers";
import { versionsKeptOf } from "@/state/handlers/settings";
import { initialState, type PageState } from "@/state/reducer";
import { createListeners, createPageStore, type PageStore } from "@/state/store";
import { createSearchKeeper, type SearchKeeper } from "@/state/searchKeeper";
import { createUsageKeeper, type UsageKeeper } from "@/state/usageKeeper";
import { followShownFiles } from "@/state/watching";

/** Whether a dialog (settings, search) is open: a flag the views subscribe to. */
export interface SettingsFlag {
  get(): boolean;
  set(open: boolean): void;
  subscribe(listener: () => void): () => void;
}

export function createSettingsFlag(): SettingsFlag {
  let open = false;
  const { notify, subscribe } = createListeners();
  return {
    get: () => open,
    set(next) {
      if (next === open) return;
      open = next;
      notify();
    },
    subscribe,
  };
}

export interface PageSession {
  store: PageStore;
  settings: SettingsFlag;
  /** Whether "Search all files" is open. */
  searchOpen: SettingsFlag;
  /** Whether the list of keyboard shortcuts is shown. */
  shortcutsOpen: SettingsFlag;
  /** The index of every env file of the scan, read in the background. */
  search: SearchKeeper;
  /** Where each project's code reads its variables, asked for after every scan. */
  usages: UsageKeeper;
  handlers: Handlers;
  storage: KeyValueStorage;
}

export interface PageSessionOptions {
  /** Seams for tests; the real client, toasts, storage and lookup by default. */
  client?: CommandClient;
  notify?: Notify;
  storage?: KeyValueStorage;
  t?: Translate;
  initial?: PageState;
}

export function createPageSession({
  client = commandClient,
  notify = toastNotify,
  storage = browserStorage,
  t = translate,
  initial = initialState,
}: PageSessionOptions = {}): PageSession {
  const store = createPageStore(initial);
  const settings = createSettingsFlag();
  const searchOpen = createSettingsFlag();
  const shortcutsOpen = createSettingsFlag();
  const search = createSearchKeeper(client);
  const usages = createUsageKeeper(client);
  const handlers = createHandlers({
    getState: store.current,
    dispatch: store.dispatch,
    client,
    notify,
    storage,
    t,
    setSettingsOpen: settings.set,
    setSearchOpen: searchOpen.set,
    search,
  });
  followShownFiles(store, client);
  search.follow(store);
  usages.follow(store);
  return { store, settings, searchOpen, shortcutsOpen, search, usages, handlers, storage };
}

/**
 * "Keep history" and "Versions kept per file" as remembered. A choice of the
 * former "Backup on save" carries over once (on stays on, off stays off) and
 * is then remembered under the new key only.
 */
function restoreHistorySettings(storage: KeyValueStorage, store: PageSession["store"]): void {
  let keep = storage.getItem(KEEP_HISTORY_KEY);
  const before = storage.getItem(BACKUP_KEY);
  if (keep === null && (before === "true" || before === "false")) {
    keep = before;
    storage.setItem(KEEP_HISTORY_KEY, before);
  }
  if (before !== null) storage.removeItem(BACKUP_KEY);
  if (keep === "true" || keep === "false") store.dispatch({ type: "keepHistoryChosen", on: keep === "true" });
  const count = versionsKeptOf(storage.getItem(VERSIONS_KEPT_KEY));
  if (count !== null) store.dispatch({ type: "versionsKeptChosen", count });
}

/**
 * Start-up restore: re-apply the stored language and the loaders chosen per
 * project folder and, when a folder is
 * remembered, show it and scan it (without the "Folder selected" toast a pick
 * would raise). Settles once the scan and the first file's read have.
 */
export function restoreSession({ storage, store, handlers }: PageSession): Promise<void> {
  const language = storedLanguage(storage);
  if (language) applyLanguage(language);
  store.dispatch({ type: "loaderChoicesRestored", choices: storedLoaderChoices(storage) });
  restoreHistorySettings(storage, store);
  const root = storage.getItem(LAST_ROOT_KEY);
  if (root === null || root === "") return Promise.resolve();
  store.dispatch({ type: "folderChosen", rootPath: root });
  return handlers.runScan(root);
}

/**
 * How long the first frame may wait for the restore. Drawing before the
 * restored file is there means drawing the page twice in a row (the layout
 * without it, then with it); a scan that takes longer than this shows its
 * progress instead.
 */
export const FIRST_FRAME_WAIT_MS = 200;

/**
 * Starts the page: the host's notices followed for the page's life and the
 * restore at once (so a change to the file read during the restore is heard),
 * then the views when both they are loaded and the restore has settled (or
 * FIRST_FRAME_WAIT_MS has passed).
 */
export async function bootPage<View>(
  session: PageSession,
  loadView: () => Promise<View>,
  mount: (view: View, session: PageSession) => void,
  { waitMs = FIRST_FRAME_WAIT_MS, notices = hostNotices }: { waitMs?: number; notices?: NoticeSource } = {},
): Promise<void> {
  const view = loadView();
  notices(session.handlers.noticeReceived);
  // The page is drawn whatever becomes of the restore; its failures show there.
  const restored = restoreSession(session).catch(() => undefined);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const waited = new Promise<void>((done) => {
    timer = setTimeout(done, waitMs);
  });
  const [loaded] = await Promise.all([view, Promise.race([restored, waited])]);
  clearTimeout(timer);
  mount(loaded, session);
}
