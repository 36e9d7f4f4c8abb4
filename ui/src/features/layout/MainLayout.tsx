import type { ReactNode } from "react";
import { Header } from "@/features/layout/Header";

type MainLayoutProps = {
  sidebar: ReactNode;
  /** Buttons of other parts of the page, at the start of the header's own. */
  headerActions?: ReactNode;
  children: ReactNode;
};

/**
 * The window's header over the sidebar and the main area, which fill the
 * rest of the window exactly: the page itself never scrolls, each pane
 * scrolls inside itself.
 */
export function MainLayout({ sidebar, headerActions, children }: MainLayoutProps) {
  return (
    <div className="flex h-screen flex-col overflow-hidden">
      <Header actions={headerActions} />
      <div className="flex min-h-0 flex-1">
        {sidebar}
        <main className="flex min-w-0 flex-1 flex-col overflow-hidden px-4 pt-3 pb-2">{children}</main>
      </div>
    </div>
  );
}
