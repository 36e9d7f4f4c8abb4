// A minimal store around appReducer. Handlers run across awaits and must see
// the state as of now, including actions they dispatched a moment ago; a
// store applies each action at once and then tells React to redraw.
//
// A view may hold back a change for a moment (the raw editor hands in a
// keystroke after the frame that shows it): whoever acts on the state (a
// handler, an action) hands the held change in first, so nothing acts on a
// text older than the one on screen.

import { appReducer, initialState, type PageAction, type PageState } from "@/state/reducer";

export interface PageStore {
  /** The state as drawn; what React reads while drawing. */
  getState(): PageState;
  /** The state with any held-back change handed in first: what handlers act on. */
  current(): PageState;
  /** Applies `action`, after any held-back change. */
  dispatch(action: PageAction): void;
  subscribe(listener: () => void): () => void;
  /** Registers the function that hands in a view's held-back change (harmless to call when none is held). */
  hold(handIn: () => void): void;
}

/** Who listens to a value held outside React, and telling them all of a change. */
export function createListeners() {
  const listeners = new Set<() => void>();
  return {
    notify() {
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export function createPageStore(start: PageState = initialState): PageStore {
  let state = start;
  let held: (() => void) | null = null;
  const { notify, subscribe } = createListeners();
  const handIn = () => {
    const pending = held;
    held = null;
    pending?.();
  };
  return {
    getState: () => state,
    current() {
      handIn();
      return state;
    },
    dispatch(action) {
      handIn();
      const next = appReducer(state, action);
      if (next === state) return;
      state = next;
      notify();
    },
    subscribe,
    hold(next) {
      held = next;
    },
  };
}
