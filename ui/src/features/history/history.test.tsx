// The History dialog on the page, over a fake of the core's history.
import { describe, expect, test } from "vitest";
import { waitFor } from "@testing-library/react";
import { fakeHistory } from "@/test/fakeBridge";
import { renderWithFile, screen, within, type Page } from "@/test/pageHarness";
import type { HistoryListing } from "@/lib/types";

const PATH = "/p/a/.env";
const NOW = "A=now-secret\nB=2\n";
const OLDEST = "A=old-secret\nB=2\n";
const NEWEST = "A=old-secret\nB=2\nC=added-secret\n";
const T1 = Date.UTC(2026, 0, 2, 10, 0, 1);
const T2 = Date.UTC(2026, 0, 2, 10, 0, 2);
const time = (ms: number) => new Intl.DateTimeFormat("en", { dateStyle: "medium", timeStyle: "medium" }).format(ms);

async function withHistory(): Promise<Page> {
  const page = await renderWithFile({ [PATH]: NOW }, "A");
  const history = fakeHistory();
  history.keep(PATH, OLDEST, T1);
  history.keep(PATH, NEWEST, T2);
  for (const [cmd, handler] of Object.entries(history.handlers)) page.bridge.on(cmd, handler);
  return page;
}

async function openHistory(page: Page) {
  await page.user.click(screen.getByRole("button", { name: "History" }));
  return within(await screen.findByRole("dialog"));
}

const entries = (dialog: ReturnType<typeof within>) =>
  dialog.queryAllByRole("button", { pressed: false }).concat(dialog.queryAllByRole("button", { pressed: true }));

describe("History", () => {
  test("lists versions newest first with time, size and changes; a chosen one's differences are masked; restore is an unsaved edit Ctrl+Z takes back", async () => {
    const page = await withHistory();
    const dialog = await openHistory(page);
    const newest = await dialog.findByRole("button", { name: new RegExp(`^${time(T2)}`) });
    const oldest = dialog.getByRole("button", { name: new RegExp(`^${time(T1)}`) });
    expect(newest).toHaveTextContent(`${time(T2)}${NEWEST.length} bytes · 2 variables changed`);
    expect(oldest).toHaveTextContent(`${time(T1)}${OLDEST.length} bytes · 1 variable changed`);
    expect(newest.compareDocumentPosition(oldest) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(entries(dialog)).toHaveLength(2);

    await page.user.click(newest);
    const changes = dialog.getAllByRole("listitem").filter((item) => item.closest("ul")?.getAttribute("aria-label") !== "History");
    expect(changes.map((item) => item.textContent)).toEqual(["A•••••••• -> ••••••••updated", "CAdded: ••••••••added"]);
    expect(screen.getByRole("dialog").textContent).not.toMatch(/secret/);

    await page.user.click(dialog.getByRole("button", { name: "Restore this version" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByLabelText("Value of C")).toHaveValue("added-secret");
    expect(screen.getByLabelText("Value of A")).toHaveValue("old-secret");
    expect(screen.getByRole("button", { name: "Save" })).toBeEnabled();
    expect(page.writes()).toEqual([]);

    await page.user.keyboard("{Control>}z{/Control}");
    expect(screen.getByLabelText("Value of A")).toHaveValue("now-secret");
    expect(screen.queryByLabelText("Value of C")).toBeNull();
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();
  });

  test("Delete removes one version; Delete all asks first, and Cancel keeps them", async () => {
    const page = await withHistory();
    const dialog = await openHistory(page);
    await page.user.click(await dialog.findByRole("button", { name: `Delete the version of ${time(T1)}` }));
    await waitFor(() => expect(dialog.queryByRole("button", { name: new RegExp(`^${time(T1)}`) })).toBeNull());
    expect(page.bridge.calls.filter((call) => call.cmd === "delete_history_version")).toHaveLength(1);

    await page.user.click(dialog.getByRole("button", { name: "Delete all versions of this file" }));
    expect(dialog.getByText("Delete all versions of .env? They cannot be got back.")).toBeVisible();
    await page.user.click(dialog.getByRole("button", { name: "Cancel" }));
    expect(page.bridge.calls.some((call) => call.cmd === "delete_history")).toBe(false);
    expect(dialog.getByRole("button", { name: new RegExp(`^${time(T2)}`) })).toBeVisible();

    await page.user.click(dialog.getByRole("button", { name: "Delete all versions of this file" }));
    await page.user.click(dialog.getByRole("button", { name: "Delete" }));
    expect(await dialog.findByText("No versions of this file are kept yet.")).toBeVisible();
    expect(page.bridge.calls.filter((call) => call.cmd === "delete_history")).toEqual([{ cmd: "delete_history", path: PATH }]);
  });

  test("a copy beside the file is listed as such and moved into the history on request", async () => {
    const page = await renderWithFile({ [PATH]: NOW }, "A");
    const copy = { id: "beside-1", name: "..env.backup-20260102T100001", modifiedAt: T1, size: OLDEST.length, contentHash: "x" };
    let listing: HistoryListing = { path: PATH, versions: [], beside: [copy] };
    page.bridge.on("list_history", () => listing);
    page.bridge.on("read_history_version", ({ versionId }) => ({ id: versionId, keptAt: T1, size: OLDEST.length, contentHash: "x", text: OLDEST }));
    page.bridge.on("move_beside_into_history", ({ versionId }) => {
      expect(versionId).toBe("beside-1");
      listing = { path: PATH, versions: [{ id: "v-1", keptAt: T1, size: OLDEST.length, contentHash: "x" }], beside: [] };
      return listing;
    });
    const dialog = await openHistory(page);
    const entry = await dialog.findByRole("button", { name: new RegExp(`^${time(T1)}`) });
    expect(entry).toHaveTextContent("Beside the file");
    await page.user.click(dialog.getByRole("button", { name: "Move into history" }));
    await waitFor(() => expect(dialog.queryByText("Beside the file")).toBeNull());
    expect(dialog.getByRole("button", { name: `Delete the version of ${time(T1)}` })).toBeVisible();
  });
});
