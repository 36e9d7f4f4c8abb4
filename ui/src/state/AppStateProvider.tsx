// Hands the page's session (store, handlers, settings flag) to the views and
// follows the host's notices. Views read the state through selectors, so each
// one draws again only when the part it reads changes, not at every
// keystroke elsewhere on the page.

import {
  createContext,
  useContext,
  useEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { I18nextProvider } from "react-i18next";
import { useSyncExternalStoreWithSelector } from "use-sync-external-store/with-selector";
import { i18n } from "@/lib/i18n";
import { hostNotices, type NoticeSource } from "@/lib/notices";
import type { Handlers } from "@/state/handlers";
import type { PageAction, PageState } from "@/state/reducer";
import type { SearchKeeper } from "@/state/searchKeeper";
import type { UsageKeeper } from "@/state/usageKeeper";
import { createPageSession, restoreSession, type PageSession, type PageSessionOptions } from "@/state/session";

type SettingsFlagValue = [open: boolean, setOpen: (open: boolean) => void];

const SessionContext = createContext<PageSession | null>(null);

export interface AppStateProviderProps extends PageSessionOptions {
  children?: ReactNode;
  /**
   * A session already started, its notices followed and its restore under
   * way (the page's entry starts it before the views are loaded). Without
   * one, the provider builds its own from the seams, follows `notices` and
   * restores once when first shown.
   */
  session?: PageSession;
  /** Where notices from the native side come from; the host's by default. */
  notices?: NoticeSource;
}

export function AppStateProvider({ children, session: given, notices = hostNotices, ...seams }: AppStateProviderProps) {
  const [session] = useState(() => given ?? createPageSession(seams));

  // Once per page life, even when effects run twice in development.
  const restored = useRef(given !== undefined);
  useEffect(() => {
    if (restored.current) return;
    restored.current = true;
    void restoreSession(session);
  }, [session]);

  // Pushed, never polled: the native side watches the file last read.
  const started = given !== undefined;
  useEffect(() => (started ? undefined : notices(session.handlers.noticeReceived)), [started, notices, session]);

  return (
    <I18nextProvider i18n={i18n}>
      <SessionContext.Provider value={session}>{children}</SessionContext.Provider>
    </I18nextProvider>
  );
}

function useAppContext(): PageSession {
  const context = useContext(SessionContext);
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
  return useAppContext().store.current;
}

/** Where a view registers the hand-in of a change it holds back for a moment (see PageStore.hold). */
export function useHoldChange(): (handIn: () => void) => void {
  return useAppContext().store.hold;
}

export function usePageDispatch(): (action: PageAction) => void {
  return useAppContext().store.dispatch;
}

export function useHandlers(): Handlers {
  return useAppContext().handlers;
}

export function useSettingsOpen(): SettingsFlagValue {
  const { settings } = useAppContext();
  return [useSyncExternalStore(settings.subscribe, settings.get), settings.set];
}

/** Whether the keyboard shortcuts are shown, and the function that shows or hides them. */
export function useShortcutsOpen(): SettingsFlagValue {
  const { shortcutsOpen } = useAppContext();
  return [useSyncExternalStore(shortcutsOpen.subscribe, shortcutsOpen.get), shortcutsOpen.set];
}

/** Whether "Search all files" is open, and the function that opens or closes it. */
export function useSearchOpen(): SettingsFlagValue {
  const { searchOpen } = useAppContext();
  return [useSyncExternalStore(searchOpen.subscribe, searchOpen.get), searchOpen.set];
}

/**
 * The index of every env file, and its version: the caller draws again
 * whenever the index changes (a batch read, a file written); derive what is
 * drawn from it with useMemo on the version.
 */
export function useSearchIndex(): [keeper: SearchKeeper, version: number] {
  const { search } = useAppContext();
  return [search, useSyncExternalStore(search.subscribe, search.version)];
}

/** Where each project's code reads its variables, and its version: the caller draws again at every change. */
export function useUsages(): [keeper: UsageKeeper, version: number] {
  const { usages } = useAppContext();
  return [usages, useSyncExternalStore(usages.subscribe, usages.version)];
}
