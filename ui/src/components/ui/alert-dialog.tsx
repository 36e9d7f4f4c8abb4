import type { ReactNode, RefObject } from "react";
import * as DialogPrimitive from "@radix-ui/react-dialog";
import { cn } from "@/components/ui/cn";
import { DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";

type AlertDialogProps = {
  open: boolean;
  title: string;
  description: string;
  /** Escape, and only Escape: a click outside does not answer the question. */
  onCancel(): void;
  /** The button that takes the focus when the dialog opens (the safe answer). */
  initialFocus: RefObject<HTMLButtonElement | null>;
  /** The answer buttons, in order. */
  children: ReactNode;
};

/**
 * A modal question that must be answered with one of its buttons: the modal
 * dialog's looks with the alertdialog role, no close control, and no closing
 * by a click beside it.
 */
export function AlertDialog({ open, title, description, onCancel, initialFocus, children }: AlertDialogProps) {
  return (
    <DialogPrimitive.Root
      open={open}
      onOpenChange={(next) => {
        if (!next) onCancel();
      }}
    >
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/60" />
        <DialogPrimitive.Content
          role="alertdialog"
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            initialFocus.current?.focus();
          }}
          onPointerDownOutside={(event) => event.preventDefault()}
          onInteractOutside={(event) => event.preventDefault()}
          className={cn(
            "fixed top-1/2 left-1/2 z-50 flex max-h-[calc(100vh-2rem)] w-[min(92vw,32rem)] -translate-x-1/2 -translate-y-1/2 flex-col",
            "overflow-y-auto rounded-lg border border-border bg-background p-6 text-foreground shadow-lg outline-none",
          )}
        >
          <DialogHeader className="pr-0">
            <DialogTitle>{title}</DialogTitle>
            <DialogDescription>{description}</DialogDescription>
          </DialogHeader>
          <div className="mt-6 flex flex-wrap justify-end gap-2">{children}</div>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
