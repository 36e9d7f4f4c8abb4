import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

// Test globals are off, so Testing Library cannot register its own cleanup.
afterEach(() => cleanup());

// jsdom lays nothing out: the editor measures text through ranges, which
// jsdom lacks. Empty rectangles keep it drawing (with no geometry).
const emptyRects = (): DOMRectList =>
  Object.assign([], { item: () => null }) as unknown as DOMRectList;
const emptyRect = (): DOMRect => new DOMRect(0, 0, 0, 0);
if (typeof Range !== "undefined") {
  Range.prototype.getClientRects ??= emptyRects;
  Range.prototype.getBoundingClientRect ??= emptyRect;
}
