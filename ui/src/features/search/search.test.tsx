import { describe, expect, test } from "vitest";
import { fireEvent, waitFor } from "@testing-library/react";
import { joinLines } from "@/lib/lineModel";
import type { EnvReadEntry } from "@/lib/types";
import { documentOf, fileRef } from "@/test/fixtures";
import { keyFields, renderPage, renderWithFile, screen, within } from "@/test/pageHarness";

const WEB = "/p/web/.env";
const API = "/p/api/.env";
const JOBS = "/p/jobs/.env";
const FILES = {
  [API]: "TOKEN=shared\nAPI_PORT=1\n",
  [JOBS]: "TOKEN=jobs-own\n",
  [WEB]: "TOKEN=shared\nPORT=3000\n",
  "/p/web/.env.example": "TOKEN=\nPORT=\nSENTRY_DSN=\n",
};

const dialog = () => within(screen.getByRole("dialog", { name: "Search all files" }));
const results = () => within(dialog().getByRole("region", { name: "Results" }));

async function openSearch(page: { user: { keyboard: (keys: string) => Promise<void> } }) {
  await page.user.keyboard("{Control>}{Shift>}F{/Shift}{/Control}");
  // Fetched the first time it opens.
  await screen.findByRole("dialog", { name: "Search all files" });
  return dialog().getByRole("searchbox", { name: "Key or value" });
}

describe("search all files", () => {
  test("finds keys and values in every project, saying a masked value matches, and opens a result with its value field focused", async () => {
    const page = await renderWithFile(FILES, "TOKEN");
    // The file list says what the open file's folder lacks of its example.
    await page.user.click(screen.getByRole("treeitem", { name: /^web/ }));
    expect(await screen.findByText("1 missing")).toBeVisible();

    const field = await openSearch(page);
    await page.user.type(field, "shared");
    await waitFor(() => expect(results().getAllByText("value matches")).toHaveLength(2));
    expect(results().queryByText("shared")).toBeNull();
    expect(results().getAllByRole("heading").map((heading) => heading.textContent)).toEqual(["api", "web"]);

    await page.user.clear(field);
    await page.user.type(field, "sentry");
    expect(await results().findByText("missing in .env")).toBeVisible();

    await page.user.clear(field);
    await page.user.type(field, "api_port");
    await page.user.keyboard("{Enter}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(screen.getByLabelText("Value of API_PORT")).toHaveFocus());
    expect(keyFields().map((key) => key.value)).toEqual(["TOKEN", "API_PORT"]);
  });

  test("changes a value in the chosen files and says why a file was left as it is", async () => {
    const page = await renderWithFile(FILES, "TOKEN");
    const field = await openSearch(page);
    await page.user.type(field, "TOKEN");
    const webHit = await waitFor(() => {
      const section = results().getByRole("region", { name: "web" });
      return within(section).getAllByRole("listitem")[0]!;
    });
    await page.user.click(within(webHit).getByRole("button", { name: "Change value…" }));
    // Checked: the files holding web's value.
    const boxes = dialog().getAllByRole("checkbox") as HTMLInputElement[];
    expect(boxes.map((box) => box.checked)).toEqual([true, false, true, false]);

    // Another program rewrites api's file before the change is applied.
    page.files.set(API, "TOKEN=rotated\n");
    fireEvent.change(dialog().getByLabelText("New value"), { target: { value: "next one" } });
    // The new value lives in the field, not in the page's markup.
    expect(dialog().getByLabelText("New value")).toHaveValue("next one");
    expect(document.documentElement.outerHTML).not.toContain("next one");
    await page.user.click(dialog().getByRole("button", { name: "Apply to 2 files" }));

    expect(await dialog().findByText("Changed 1 file.")).toBeVisible();
    const left = within(dialog().getByRole("list", { name: "1 file was not changed." }));
    expect(left.getByText(API)).toBeVisible();
    expect(left.getByText("Another program changed it since it was read, so nothing was written to it.")).toBeVisible();
    expect(page.files.get(WEB)).toBe("TOKEN=next one\nPORT=3000\n");
    expect(page.files.get(API)).toBe("TOKEN=rotated\n");
  });

  test("says which file was too large to be read with the others, and reads one left for a later call then", async () => {
    const page = renderPage({ files: FILES, root: "/p" });
    // As the core answers when the call's answer fills up: jobs's file fits
    // only in a call of its own, web's in none.
    page.bridge.on("read_env_files", ({ paths }) =>
      (paths as string[]).map((path, i): EnvReadEntry => {
        const left = (notRead: "later" | "alone") => ({ path, error: { type: "IoError" as const, message: "not read" }, notRead });
        if (path === WEB) return left("alone");
        if (path === JOBS && i > 0) return left("later");
        const document = documentOf(fileRef(path), page.files.get(path)!);
        return { path, file: document.file, text: joinLines(document.lines), contentHash: document.contentHash };
      }),
    );
    await screen.findAllByDisplayValue("TOKEN");
    const field = await openSearch(page);
    await page.user.type(field, "TOKEN");
    expect(await results().findByRole("region", { name: "jobs" })).toBeVisible();
    const web = within(results().getByRole("region", { name: "web" }));
    expect(web.getByText(".env.example")).toBeVisible();
    expect(web.queryByText(".env")).toBeNull();
    await page.user.click(dialog().getByText("1 file could not be read."));
    expect(dialog().getByText(`${WEB} was not read with the others; open it to read it alone.`)).toBeVisible();
    const reads = page.bridge.calls.filter((call) => call.cmd === "read_env_files").map((call) => call.paths);
    expect(reads).toEqual([[API, JOBS, WEB, "/p/web/.env.example"], [JOBS]]);
  });
});
