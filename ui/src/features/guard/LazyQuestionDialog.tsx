import { lazy, Suspense, useState } from "react";
import { usePageSelector } from "@/state/AppStateProvider";

const QuestionDialog = lazy(() =>
  import("@/features/guard/QuestionDialog").then((module) => ({ default: module.QuestionDialog })),
);

/**
 * The question dialog, fetched the first time a question is asked (the
 * handlers wait for the answer, so the moment the chunk takes to arrive only
 * delays the dialog). Once there, it stays mounted for its closing.
 */
export function LazyQuestionDialog() {
  const asking = usePageSelector((state) => state.question !== null);
  const [wanted, setWanted] = useState(asking);
  if (asking && !wanted) setWanted(true);
  return wanted ? (
    <Suspense fallback={null}>
      <QuestionDialog />
    </Suspense>
  ) : null;
}
