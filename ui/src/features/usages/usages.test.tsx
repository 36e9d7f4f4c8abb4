import { act, waitFor } from "@testing-library/react";
import { describe, expect, test } from "vitest";
import { fakeUsages } from "@/test/fakeBridge";
import { renderPage, screen, within } from "@/test/pageHarness";

const FILES = { "/p/web/.env": "API_KEY=1\nOLD_KEY=2\nONCE=3\n" };
const PLACES = {
  API_KEY: [
    { path: "src/server.ts", line: 3, text: "const key = process.env.API_KEY;" },
    { path: "jobs/run.py", line: 12, text: "os.getenv('API_KEY')" },
  ],
  ONCE: [{ path: "main.go", line: 7, text: 'os.Getenv("ONCE")' }],
};

describe("where the code reads each variable", () => {
  test("each row says how many places read its key or that none does, and lists the places", async () => {
    const page = renderPage({ files: FILES, root: "/p" });
    page.bridge.on("find_usages", fakeUsages("/p/web", PLACES));
    page.bridge.on("open_usage_file", () => null);
    await screen.findAllByDisplayValue("API_KEY");
    const count = await screen.findByRole("button", { name: "Used in 2 places" });
    expect(screen.getByRole("button", { name: "Used in 1 place" })).toBeVisible();
    expect(screen.getByText("Not found in code")).toBeVisible();
    expect(page.bridge.calls.filter((call) => call.cmd === "find_usages")).toEqual([{ cmd: "find_usages", rootPath: "/p/web" }]);

    await page.user.click(count);
    const dialog = within(await screen.findByRole("dialog", { name: "Where the code reads API_KEY" }));
    expect(dialog.getByText("src/server.ts:3")).toBeVisible();
    expect(dialog.getByText("const key = process.env.API_KEY;")).toBeVisible();
    expect(dialog.getByText("jobs/run.py:12")).toBeVisible();
    await page.user.click(dialog.getByRole("button", { name: "Open jobs/run.py:12" }));
    expect(page.bridge.calls.filter((call) => call.cmd === "open_usage_file")).toEqual([
      { cmd: "open_usage_file", path: "/p/web/jobs/run.py" },
    ]);

    // A rescan asks again: code may have changed since.
    await page.user.keyboard("{Escape}");
    await page.user.click(screen.getByRole("button", { name: "Rescan" }));
    await waitFor(() => expect(page.bridge.calls.filter((call) => call.cmd === "find_usages")).toHaveLength(2));
  });

  test("a file the desktop cannot open is said", async () => {
    const page = renderPage({ files: FILES, root: "/p" });
    page.bridge.on("find_usages", fakeUsages("/p/web", PLACES));
    page.bridge.on("open_usage_file", () => {
      throw { type: "IoError", message: "no application" };
    });
    await screen.findAllByDisplayValue("ONCE");
    await page.user.click(await screen.findByRole("button", { name: "Used in 1 place" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Where the code reads ONCE" }));
    await page.user.click(dialog.getByRole("button", { name: "Open main.go:7" }));
    expect(await dialog.findByRole("alert")).toHaveTextContent("main.go could not be opened.");
  });

  test("a project whose usage scan failed shows nothing about usages", async () => {
    const refused = renderPage({ files: { "/q/api/.env": "A=1\n" }, root: "/q" });
    refused.bridge.on("find_usages", () => {
      throw { type: "ScanCanceled" };
    });
    await screen.findAllByDisplayValue("A");
    await waitFor(() => expect(refused.bridge.calls.some((call) => call.cmd === "find_usages")).toBe(true));
    await act(() => new Promise((settled) => setTimeout(settled, 0)));
    expect(screen.queryByText("Not found in code")).toBeNull();
  });
});
