import { describe, expect, test } from "vitest";
import { fireEvent, waitFor } from "@testing-library/react";
import { keyFields, renderWithFile, screen, within } from "@/test/pageHarness";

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
  test("finds keys and values in every project, saying a masked value matches, and opens a result with its row focused", async () => {
    const page = await renderWithFile(FILES, "TOKEN");
    // The file list says what the open file's folder lacks of its example.
    await page.user.click(screen.getByRole("button", { name: /^web/ }));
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
    await waitFor(() => expect(document.activeElement).toBe(keyFields()[1]));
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
});
