import type { ComponentProps } from "react";
import { cn } from "@/components/ui/cn";
import { focusRing } from "@/components/ui/focus";

type ListItemButtonProps = ComponentProps<"button"> & {
  selected: boolean;
  /** The fill of the selected item; lists differ here. */
  selectedClassName: string;
};

/** A full-width, left-aligned bordered item of a list; the selected one has a primary-tinted border. */
export function ListItemButton({ selected, selectedClassName, className, ...props }: ListItemButtonProps) {
  return (
    <button
      type="button"
      aria-current={selected ? "true" : undefined}
      className={cn(
        "w-full cursor-pointer overflow-hidden rounded-md border px-3 py-2 text-left transition-colors",
        selected ? ["border-primary/40", selectedClassName] : "border-border hover:border-primary/40",
        focusRing,
        className,
      )}
      {...props}
    />
  );
}
