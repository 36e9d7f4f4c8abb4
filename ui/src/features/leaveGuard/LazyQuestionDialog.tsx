import { lazy } from "react";
import { MountOnceShown } from "@/components/ui/mount-once-shown";
import { usePageSelector } from "@/state/AppStateProvider";

const QuestionDialog = lazy(() =>
  import("@/features/leaveGuard/QuestionDialog").then((module) => ({ default: module.QuestionDialog })),
);

/**
 * The question dialog, fetched the first time a question is asked (the
 * handlers wait for the answer, so the moment the chunk takes to arrive only
 * delays the dialog). Once there, it stays mounted for its closing.
 */
export function LazyQuestionDialog() {
  const asking = usePageSelector((state) => state.question !== null);
  return (
    <MountOnceShown shown={asking}>
      <QuestionDialog />
    </MountOnceShown>
  );
}
