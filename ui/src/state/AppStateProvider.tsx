// Holds the page's state and the settings flag, hands the handlers to the
// views, and restores the remembered folder once when first shown.

import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { commandClient, type CommandClient } from "@/lib/client";
import { applyLanguage, storedLanguage, translate, type Translate } from "@/lib/i18n";
import { notify as sonnerNotify, type Notify } from "@/lib/notify";
import { browserStorage, LAST_ROOT_KEY, type KeyValueStorage } from "@/lib/storage";
import { createHandlers, type Handlers } from "@/state/handlers";
import { initialState, type PageAction, type PageState } from "@/state/reducer";
import { createPageStore, type PageStore } from "@/state/store";

interface AppContextValue {
  store: PageStore;
  handlers: Handlers;
  settingsOpen: boolean;
  setSettingsOpen(open: boolean): void;
}

const AppContext = createContext<AppContextValue | null>(null);

export interface AppStateProviderProps {
  children?: ReactNode;
  /** Seams for tests; the real client, toasts, storage and lookup by default. */
  client?: CommandClient;
  notify?: Notify;
  storage?: KeyValueStorage;
  t?: Translate;
  initial?: PageState;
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

  const value = useMemo(
    () => ({ store, handlers, settingsOpen, setSettingsOpen }),
    [store, handlers, settingsOpen],
  );
  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}

function useAppContext(): AppContextValue {
  const context = useContext(AppContext);
  if (!context) throw new Error("AppStateProvider is missing above this component");
  return context;
}

export function usePageState(): PageState {
  const { store } = useAppContext();
  return useSyncExternalStore(store.subscribe, store.getState, store.getState);
}

export function usePageDispatch(): (action: PageAction) => void {
  return useAppContext().store.dispatch;
}

export function useHandlers(): Handlers {
  return useAppContext().handlers;
}

export function useSettingsOpen(): [boolean, (open: boolean) => void] {
  const { settingsOpen, setSettingsOpen } = useAppContext();
  return [settingsOpen, setSettingsOpen];
}
