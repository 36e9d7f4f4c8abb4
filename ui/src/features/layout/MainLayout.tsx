import type { ReactNode } from "react";
import { ScrollArea } from "@/components/ui/scroll-area";
import { Header } from "@/features/layout/Header";

type MainLayoutProps = {
  sidebar: ReactNode;
  /** Buttons of other parts of the page, at the start of the header's own. */
  headerActions?: ReactNode;
  children: ReactNode;
};

/** Header over a row of the sidebar and the main area; each half scrolls by itself. */
export function MainLayout({ sidebar, headerActions, children }: MainLayoutProps) {
  return (
    <div className="flex h-screen flex-col overflow-hidden">
      <Header actions={headerActions} />
      <div className="flex h-[calc(100vh-84px)] min-h-0 shrink-0">
        {sidebar}
        <ScrollArea className="min-w-0 flex-1 p-6">
          <main>{children}</main>
        </ScrollArea>
      </div>
    </div>
  );
}
