// The raw editor's chunk: fetched once, when the raw tab first opens or, after
// the first file is on screen, when the page has nothing else to do. A failed
// fetch is forgotten, so the next attempt tries again.

import type { ComponentType } from "react";

type EditorModule = { default: ComponentType };

let pending: Promise<EditorModule> | null = null;

/** The user-timing mark set when the chunk has arrived, so its timing can be seen from outside. */
export const EDITOR_LOADED_MARK = "tessary:raw-editor-loaded";

export function loadRawTextEditor(): Promise<EditorModule> {
  pending ??= import("@/features/editor/raw/RawTextEditor").then(
    (module) => {
      globalThis.performance?.mark?.(EDITOR_LOADED_MARK);
      return module;
    },
    (failure: unknown) => {
      pending = null;
      throw failure;
    },
  );
  return pending;
}

/**
 * Runs `task` once the main thread is idle: at the engine's next idle period
 * where it offers them, otherwise after a pause long enough to be past the
 * first file's drawing. Returns the function that calls it off.
 */
export function whenIdle(task: () => void): () => void {
  if (typeof window.requestIdleCallback === "function") {
    const handle = window.requestIdleCallback(task, { timeout: 5_000 });
    return () => window.cancelIdleCallback(handle);
  }
  const handle = window.setTimeout(task, 1_000);
  return () => window.clearTimeout(handle);
}
