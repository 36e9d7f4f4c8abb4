import { lazy, Suspense, useEffect } from "react";
import { loadRawTextEditor, whenIdle } from "@/features/editor/raw/load";
import { usePageSelector } from "@/state/AppStateProvider";

const RawTextEditor = lazy(loadRawTextEditor);

/** The raw tab: the whole file as text in the editor, loaded on first use. */
export function RawEditor() {
  // The chunk is local and usually fetched ahead: an empty space of the
  // editor's height stands in for the moment it takes.
  return (
    <Suspense fallback={<div aria-busy="true" className="min-h-[360px]" />}>
      <RawTextEditor />
    </Suspense>
  );
}

/**
 * Fetches the editor ahead of need: once a file is open and the page is idle,
 * so the raw tab opens without a wait and the start-up does not pay for it.
 */
export function usePrefetchRawEditor(): void {
  const fileOpen = usePageSelector((state) => state.document !== null);
  useEffect(() => {
    if (!fileOpen) return;
    return whenIdle(() => void loadRawTextEditor().catch(() => undefined));
  }, [fileOpen]);
}
