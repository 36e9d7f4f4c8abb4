import { useDeferredValue, useMemo } from "react";
import type { FileProblem } from "@/lib/checks/checks";
import { usePageSelector } from "@/state/AppStateProvider";
import { documentProblems, openCheckContext, openLoader } from "@/state/selectors";
import { expansionOfProject } from "@/state/environment";

/**
 * The open file's problems, found behind the keystroke that changed its
 * lines (the editor draws first, then the checks run), once for all views.
 */
export function useOpenProblems(): FileProblem[] {
  const document = useDeferredValue(usePageSelector((state) => state.document));
  const loader = usePageSelector(openLoader);
  const example = usePageSelector((state) => openCheckContext(state).example);
  const tracked = usePageSelector((state) => openCheckContext(state).tracked);
  const folder = usePageSelector((state) => state.selectedFile?.folderPath ?? null);
  const nodeExpands = usePageSelector((state) => folder !== null && expansionOfProject(state.environment, folder, "node") === "dotenv-expand");
  return useMemo(
    () => documentProblems(document, loader, { example, tracked, nodeExpands }),
    [document, loader, example, tracked, nodeExpands],
  );
}
