// Holds the page's state and the settings flag, hands the handlers to the
// views, and restores the remembered folder once when first shown. Views read
// the state through selectors, so each one draws again only when the part it
// reads changes, not at every keystroke elsewhere on the page.

import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { useSyncExternalStoreWithSelector } from "use-sync-external-store/with-selector";
import { commandClient, type CommandClient } from "@/lib/client";
import { applyLanguage, storedLanguage, translate, type Translate } from "@/lib/i18n";
import { hostNotices, type NoticeSource } from "@/lib/notices";
import { notify as sonnerNotify, type Notify } from "@/lib/notify";
import { browserStorage, LAST_ROOT_KEY, type KeyValueStorage } from "@/lib/storage";
import { createHandlers, type Handlers } from "@/state/handlers";
import { initialState, type PageAction, type PageState } from "@/state/reducer";
import { createPageStore, type PageStore } from "@/state/store";

interface AppContextValue {
  store: PageStore;
  handlers: Handlers;
}

type SettingsFlag = [open: boolean, setOpen: (open: boolean) => void];

// Two contexts: the store and handlers never change, so a view that reads
// only them is not drawn again when the settings dialog opens or closes.
const AppContext = createContext<AppContextValue | null>(null);
const SettingsContext = createContext<SettingsFlag | null>(null);

export interface AppStateProviderProps {
  children?: ReactNode;
  /** Seams for tests; the real client, toasts, storage and lookup by default. */
  client?: CommandClient;
  notify?: Notify;
  storage?: KeyValueStorage;
  t?: Translate;
  initial?: PageState;
  /** Where notices from the native side come from; the host's by default. */
  notices?: NoticeSource;
}

/**
 * Start-up restore: re-apply the stored language and, when a folder is
 * remembered, show it and scan it (without waiting, and without the
 * "Folder selected" toast a pick would raise).
 */
export function restoreSession(
  storage: KeyValueStorage,
  dispatch: (action: PageAction) => void,
  handlers: Pick<Handlers, "runScan">,
): void {
  const language = storedLanguage(storage);
  if (language) applyLanguage(language);
  const root = storage.getItem(LAST_ROOT_KEY);
  if (root === null || root === "") return;
  dispatch({ type: "patch", patch: { rootPath: root } });
  void handlers.runScan(root);
}

export function AppStateProvider({
  children,
  client = commandClient,
  notify = sonnerNotify,
  storage = browserStorage,
  t = translate,
  initial = initialState,
  notices = hostNotices,
}: AppStateProviderProps) {
  const [store] = useState(() => createPageStore(initial));
  const [settingsOpen, setSettingsOpen] = useState(false);
  const handlers = useMemo(
    () =>
      createHandlers({
        getState: store.getState,
        dispatch: store.dispatch,
        client,
        notify,
        storage,
        t,
        setSettingsOpen,
      }),
    [store, client, notify, storage, t],
  );

  // Once per page life, even when effects run twice in development.
  const restored = useRef(false);
  useEffect(() => {
    if (restored.current) return;
    restored.current = true;
    restoreSession(storage, store.dispatch, handlers);
  }, [storage, store, handlers]);

  // Pushed, never polled: the native side watches the file last read.
  useEffect(() => notices(handlers.noticeReceived), [notices, handlers]);

  const value = useMemo(() => ({ store, handlers }), [store, handlers]);
  const settings = useMemo<SettingsFlag>(() => [settingsOpen, setSettingsOpen], [settingsOpen]);
  return (
    <AppContext.Provider value={value}>
      <SettingsContext.Provider value={settings}>{children}</SettingsContext.Provider>
    </AppContext.Provider>
  );
}

function useAppContext(): AppContextValue {
  const context = useContext(AppContext);
  if (!context) throw new Error("AppStateProvider is missing above this component");
  return context;
}

/**
 * The part of the page state that `select` picks, kept up to date. The caller
 * draws again only when that part changes, compared by identity: the reducer
 * carries unchanged fields over as they are, so a selector that returns a
 * field, a record held in one, or a primitive computed from them, changes
 * only when its source does. A selector that builds a new list would change
 * at every action: select the fields and derive with useMemo instead.
 */
export function usePageSelector<T>(select: (state: PageState) => T): T {
  const { store } = useAppContext();
  return useSyncExternalStoreWithSelector(store.subscribe, store.getState, store.getState, select);
}

/**
 * Reads the state as of the moment it is called, for event handlers that need
 * the newest lines. Calling it does not subscribe: never use it while drawing.
 */
export function usePageStateReader(): () => PageState {
  return useAppContext().store.getState;
}

export function usePageDispatch(): (action: PageAction) => void {
  return useAppContext().store.dispatch;
}

export function useHandlers(): Handlers {
  return useAppContext().handlers;
}

export function useSettingsOpen(): SettingsFlag {
  const settings = useContext(SettingsContext);
  if (!settings) throw new Error("AppStateProvider is missing above this component");
  return settings;
}
