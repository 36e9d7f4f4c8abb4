// What a save asks when the history cannot keep the old content or the file
// is read-only, and the history's settings as every save sends them.
import { describe, expect, test } from "vitest";
import { fireEvent, waitFor } from "@testing-library/react";
import { documentOf, fileRef } from "@/test/fixtures";
import { renderWithFile, screen, within, type Page } from "@/test/pageHarness";
import { BACKUP_KEY, KEEP_HISTORY_KEY, VERSIONS_KEPT_KEY } from "@/lib/storage";

const PATH = "/p/a/.env";

async function editAndSave(page: Page, value: string) {
  fireEvent.change(screen.getByLabelText("Value of A"), { target: { value } });
  await page.user.click(screen.getByRole("button", { name: "Save" }));
}

const sentOptions = (page: Page) => page.writes().map((write) => write.options);

describe("a save the history or the file's mode refuses", () => {
  test("history unavailable: says why and saves without a version only when told to", async () => {
    const page = await renderWithFile({ [PATH]: "A=1\n" }, "A");
    const refuse = (message: Record<string, unknown>) => {
      if ((message.options as { keepHistory?: boolean }).keepHistory) {
        throw {
          type: "IoError",
          message: "Permission denied (os error 13)",
          reason: "historyUnavailable",
          cause: "permissionDenied",
          path: "/home/u/.local/share/tessary/history",
        };
      }
      page.files.set(PATH, String(message.content));
      return null;
    };
    page.bridge.on("write_env_file", refuse);

    await editAndSave(page, "2");
    const question = within(await screen.findByRole("alertdialog"));
    expect(
      question.getByText("The version could not be kept: Tessary cannot write /home/u/.local/share/tessary/history: permission denied."),
    ).toBeVisible();
    await page.user.click(question.getByRole("button", { name: "Cancel" }));
    expect(page.files.get(PATH)).toBe("A=1\n");
    expect(screen.getByRole("button", { name: "Save" })).toBeEnabled();

    await page.user.click(screen.getByRole("button", { name: "Save" }));
    await page.user.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Save without it" }));
    await waitFor(() => expect(page.files.get(PATH)).toBe("A=2\n"));
    expect(sentOptions(page).map((options) => options.keepHistory)).toEqual([true, true, false]);
  });

  test("read-only: marked in the tree; Cancel writes nothing, Replace sends replaceReadOnly", async () => {
    const other = "/p/a/.env.local";
    const page = await renderWithFile({ [PATH]: "B=0\n", [other]: "A=1\n" }, "B");
    page.bridge.on("read_env_file", ({ path }) => ({ ...documentOf(fileRef(String(path)), page.files.get(String(path))!), readOnly: path === other }));
    page.bridge.on("write_env_file", (message) => {
      if (!(message.options as { replaceReadOnly?: boolean }).replaceReadOnly) {
        throw { type: "IoError", message: "read-only", reason: "readOnly", path: other };
      }
      page.files.set(other, String(message.content));
      return null;
    });
    const tree = within(screen.getByRole("tree"));
    expect(tree.queryByText("Read-only")).toBeNull();
    await page.user.click(tree.getByText(".env.local", { selector: "span" }));
    await screen.findAllByDisplayValue("A");
    const item = tree.getByText(".env.local", { selector: "span" }).closest<HTMLElement>("[role=treeitem]")!;
    expect(within(item).getByText("Read-only")).toBeVisible();

    await editAndSave(page, "2");
    let question = within(await screen.findByRole("alertdialog"));
    expect(question.getByText(".env.local is read-only. Replace it anyway?")).toBeVisible();
    await page.user.click(question.getByRole("button", { name: "Cancel" }));
    expect(page.files.get(other)).toBe("A=1\n");

    await page.user.click(screen.getByRole("button", { name: "Save" }));
    question = within(await screen.findByRole("alertdialog"));
    await page.user.click(question.getByRole("button", { name: "Replace" }));
    await waitFor(() => expect(page.files.get(other)).toBe("A=2\n"));
    expect(sentOptions(page).map((options) => options.replaceReadOnly)).toEqual([undefined, undefined, true]);
  });
});

describe("the history's settings", () => {
  test("on by default with 50 versions, sent with each save", async () => {
    const page = await renderWithFile({ [PATH]: "A=1\n" }, "A");
    expect(screen.getByRole("switch", { name: "Keep history" })).toBeChecked();
    await editAndSave(page, "2");
    await waitFor(() => expect(sentOptions(page)).toEqual([{ createBackup: false, keepHistory: true, versionsKept: 50 }]));
  });

  test.each([
    ["true", true],
    ["false", false],
  ])("a remembered Backup on save of %s carries over once to Keep history", async (stored, on) => {
    const page = await renderWithFile({ [PATH]: "A=1\n" }, "A", { stored: { [BACKUP_KEY]: stored } });
    expect(screen.getByRole("switch", { name: "Keep history" })).toHaveAttribute("aria-checked", String(on));
    expect(page.storage.getItem(KEEP_HISTORY_KEY)).toBe(stored);
    expect(page.storage.getItem(BACKUP_KEY)).toBeNull();
  });

  test("Versions kept per file: a whole number in range is taken and remembered, anything else is not", async () => {
    const page = await renderWithFile({ [PATH]: "A=1\n" }, "A", { stored: { [VERSIONS_KEPT_KEY]: "7" } });
    await page.user.click(screen.getByRole("button", { name: "Settings" }));
    const field = within(await screen.findByRole("dialog")).getByLabelText("Versions kept per file");
    expect(field).toHaveValue(7);
    for (const typed of ["0", "1001", "-3"]) fireEvent.change(field, { target: { value: typed } });
    expect(page.storage.getItem(VERSIONS_KEPT_KEY)).toBe("7");
    fireEvent.change(field, { target: { value: "12" } });
    expect(page.storage.getItem(VERSIONS_KEPT_KEY)).toBe("12");
    await page.user.keyboard("{Escape}");
    await editAndSave(page, "2");
    await waitFor(() => expect(sentOptions(page).map((options) => options.versionsKept)).toEqual([12]));
  });
});
