// A minimal store around appReducer. Handlers run across awaits and must see
// the state as of now, including actions they dispatched a moment ago; a
// store applies each action at once and then tells React to redraw.

import { appReducer, initialState, type PageAction, type PageState } from "@/state/reducer";

export interface PageStore {
  getState(): PageState;
  dispatch(action: PageAction): void;
  subscribe(listener: () => void): () => void;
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
  const { notify, subscribe } = createListeners();
  return {
    getState: () => state,
    dispatch(action) {
      const next = appReducer(state, action);
      if (next === state) return;
      state = next;
      notify();
    },
    subscribe,
  };
}
