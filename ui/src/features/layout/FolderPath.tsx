import { useLayoutEffect, useRef, useState } from "react";
import { shortenMiddle } from "@/lib/shortenPath";

// Roughly the width of one character of the path's small text, in pixels.
const CHAR_WIDTH = 7;

/** The chosen folder, shortened in its middle to the room it has, whole in its tooltip. */
export function FolderPath({ path }: { path: string | null }) {
  const box = useRef<HTMLDivElement>(null);
  const [room, setRoom] = useState(48);
  useLayoutEffect(() => {
    const element = box.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      // The padding and border take about 26 pixels of the box.
      const chars = Math.max(8, Math.floor((element.clientWidth - 26) / CHAR_WIDTH));
      setRoom(chars);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return (
    <div
      ref={box}
      className="max-w-[28rem] min-w-24 flex-1 overflow-hidden rounded-md border border-border px-3 py-1.5 text-xs whitespace-nowrap text-muted-foreground"
      title={path ?? undefined}
    >
      {path === null ? null : shortenMiddle(path, room)}
    </div>
  );
}
