import type { ComponentProps } from "react";
import { cn } from "@/components/ui/cn";

/** Small upper-case, widely spaced muted heading of a list ("Projects", "Env files"). */
export function SectionHeading({ className, ...props }: ComponentProps<"h2">) {
  return (
    <h2 className={cn("text-sm font-semibold tracking-wide text-muted-foreground uppercase", className)} {...props} />
  );
}
