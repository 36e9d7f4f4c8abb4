import { useDeferredValue, useMemo } from "react";
import type { FileProblem } from "@/lib/checks/checks";
import { usePageSelector } from "@/state/AppStateProvider";
import { documentProblems, openCheckContext, openLoader } from "@/state/selectors";

/**
 * The open file's problems, found behind the keystroke that changed its
 * lines (the editor draws first, then the checks run), once for all views.
 */
export function useOpenProblems(): FileProblem[] {
  const document = useDeferredValue(usePageSelector((state) => state.document));
  const loader = usePageSelector(openLoader);
  const example = usePageSelector((state) => openCheckContext(state).example);
  const tracked = usePageSelector((state) => openCheckContext(state).tracked);
  return useMemo(() => documentProblems(document, loader, { example, tracked }), [document, loader, example, tracked]);
}
