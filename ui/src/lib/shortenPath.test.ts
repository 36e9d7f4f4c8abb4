import { expect, test } from "vitest";
import { shortenMiddle } from "@/lib/shortenPath";

test.each([
  ["/home/me/code", 40, "/home/me/code"],
  ["/home/me/projects/clients/acme/code", 15, "/home/me/…/code"],
  ["/home/me/projects/clients/acme/code", 12, "/home/…/code"],
  ["/home/me/projects/clients/acme/code", 24, "/home/me/…/acme/code"],
  ["/home/me/projects/clients/acme/code", 34, "/home/me/…/clients/acme/code"],
  ["/home/me/a-very-long-folder-name", 12, "…folder-name"],
  ["/home/me/a-very-long-folder-name", 26, "…/a-very-long-folder-name"],
])("%s in %i characters: %s", (path, max, shown) => {
  expect(shortenMiddle(path, max)).toBe(shown);
  expect(shortenMiddle(path, max).length).toBeLessThanOrEqual(max);
});
