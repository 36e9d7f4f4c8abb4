import { useState, type ReactNode } from "react";
import { cn } from "@/components/ui/cn";
import { focusRing } from "@/components/ui/focus";

/**
 * A text kept to one line, cut at its end, so a banner takes one line of the
 * pane; a click (or Enter) shows it whole, another folds it again. `full` is
 * its tooltip.
 */
export function OneLine({ full, className, children }: { full: string; className?: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <button
      type="button"
      aria-expanded={open}
      title={full}
      onClick={() => setOpen((was) => !was)}
      className={cn(
        "min-w-0 flex-1 cursor-pointer rounded-sm text-left",
        open ? "break-words whitespace-normal" : "truncate",
        focusRing,
        className,
      )}
    >
      {children}
    </button>
  );
}
