import { Suspense, useState, type ReactNode } from "react";

/**
 * Mounts `children` (a part fetched on first use) from the first time `shown`
 * is true, and keeps it mounted after, so a dialog can play its closing.
 */
export function MountOnceShown({ shown, children }: { shown: boolean; children: ReactNode }) {
  const [wanted, setWanted] = useState(shown);
  if (shown && !wanted) setWanted(true);
  return wanted ? <Suspense fallback={null}>{children}</Suspense> : null;
}
