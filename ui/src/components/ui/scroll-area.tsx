import { createContext, useContext, useState, type ComponentProps } from "react";
import { cn } from "@/components/ui/cn";

// A region that scrolls by itself and tells the lists inside it which element
// scrolls, so a long list can draw only the rows in view.
const ScrollParentContext = createContext<HTMLElement | null>(null);

export function ScrollArea({ className, children, ...props }: ComponentProps<"div">) {
  const [element, setElement] = useState<HTMLDivElement | null>(null);
  return (
    <div ref={setElement} className={cn("overflow-y-auto", className)} {...props}>
      <ScrollParentContext.Provider value={element}>{children}</ScrollParentContext.Provider>
    </div>
  );
}

/** The nearest enclosing ScrollArea's element, or null outside one (or before it mounts). */
export function useScrollParent(): HTMLElement | null {
  return useContext(ScrollParentContext);
}
