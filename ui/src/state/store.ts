// A minimal store around appReducer. Handlers run across awaits and must see
// the state as of now, including actions they dispatched a moment ago; a
// store applies each action at once and then tells React to redraw.

import { appReducer, initialState, type PageAction, type PageState } from "@/state/reducer";

export interface PageStore {
  getState(): PageState;
  dispatch(action: PageAction): void;
  subscribe(listener: () => void): () => void;
}

export function createPageStore(start: PageState = initialState): PageStore {
  let state = start;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    dispatch(action) {
      const next = appReducer(state, action);
      if (next === state) return;
      state = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
