import { useMemo } from "react";
import { DiffList } from "@/components/DiffList";
import { usePageSelector } from "@/state/AppStateProvider";
import { changeList, isDirty, openLoader } from "@/state/selectors";

/** The diff tab: one entry per variable added, changed or removed since the last read or save. */
export function DiffTab() {
  const originalLines = usePageSelector((state) => state.originalLines);
  const document = usePageSelector((state) => state.document);
  const maskValues = usePageSelector((state) => state.maskValues);
  const loader = usePageSelector(openLoader);
  const textChanged = usePageSelector(isDirty);
  const changes = useMemo(() => changeList(originalLines, document, loader), [originalLines, document, loader]);
  return <DiffList changes={changes} masked={maskValues} textChanged={textChanged} />;
}
