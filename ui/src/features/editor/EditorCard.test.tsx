import { describe, expect, test } from "vitest";
import { fireEvent, waitFor } from "@testing-library/react";
import { openSearchPanel } from "@codemirror/search";
import { isSaveShortcut } from "@/features/editor/useSaveShortcut";
import { documentOf, fileRef, hashOf } from "@/test/fixtures";
import { keyFields, renderWithFile, screen, within, type Page } from "@/test/pageHarness";
import { rawEditor, rawEditorText, replaceRawText } from "@/test/rawEditor";

const PATH = "/p/a/.env";
const ENV = "# db\nDB_HOST=localhost\nDB_PASS=hunter2\nOLD=1\n";

function diffEntries(): string[][] {
  const panel = screen.getByRole("tabpanel");
  return within(panel)
    .queryAllByRole("listitem")
    .map((item) => [...item.querySelectorAll("div > div, span")].map((el) => el.textContent ?? ""));
}

async function openTab(page: Page, name: string): Promise<void> {
  await page.user.click(screen.getByRole("tab", { name }));
}

describe("raw tab", () => {
  test("typing a line adds a row, a diff entry and keeps the text exactly as typed", async () => {
    const page = await renderWithFile({ [PATH]: ENV }, "DB_HOST");
    await openTab(page, "Raw");
    expect(await rawEditorText()).toBe(ENV);
    await replaceRawText(`${ENV}FOO = bar`);
    expect(await rawEditorText()).toBe(`${ENV}FOO = bar`);
    await openTab(page, "Table");
    expect(keyFields().map((field) => field.value)).toEqual(["DB_HOST", "DB_PASS", "OLD", "FOO"]);
    await openTab(page, "Diff");
    expect(diffEntries()).toEqual([["FOO", "Added: ••••••••", "added"]]);
  });

  test("only the active panel exists, and arrow keys activate tabs as they move", async () => {
    const page = await renderWithFile({ [PATH]: ENV }, "DB_HOST");
    expect(screen.getAllByRole("tabpanel")).toHaveLength(1);
    await page.user.click(screen.getByRole("tab", { name: "Table" }));
    await page.user.keyboard("{ArrowRight}");
    expect(screen.getByRole("tab", { name: "Raw" })).toHaveAttribute("aria-selected", "true");
    expect(await screen.findByRole("textbox", { name: "Raw text" })).toBeInTheDocument();
    await page.user.keyboard("{ArrowRight}");
    expect(screen.getByRole("tab", { name: "Diff" })).toHaveFocus();
    expect(screen.getByText("No changes yet.")).toHaveClass("text-muted");
    expect(screen.queryByRole("textbox", { name: "Raw text" })).toBeNull();
  });

  test("the search panel speaks the page's language", async () => {
    const page = await renderWithFile({ [PATH]: ENV }, "DB_HOST", { language: "de" });
    await openTab(page, "Roh");
    const view = await rawEditor("Rohtext");
    openSearchPanel(view);
    const panel = view.dom.querySelector<HTMLElement>(".cm-search")!;
    expect(within(panel).getByRole("textbox", { name: "Suchen" })).toBeInTheDocument();
    expect(within(panel).getByRole("button", { name: "weiter" })).toBeInTheDocument();
    expect(within(panel).getByRole("button", { name: "alle ersetzen" })).toBeInTheDocument();
    expect(within(panel).getByRole("button", { name: "schließen" })).toBeInTheDocument();
  });
});

describe("diff tab", () => {
  test("lists added, updated and removed keys with their badges, masked until Show values", async () => {
    const page = await renderWithFile({ [PATH]: ENV }, "DB_HOST");
    await openTab(page, "Raw");
    await replaceRawText("# db\nDB_HOST=db.internal\nDB_PASS=hunter2\nNEW=\nAPI=x\n");
    await openTab(page, "Diff");
    expect(diffEntries()).toEqual([
      ["API", "Added: ••••••••", "added"],
      ["DB_HOST", "•••••••• -> ••••••••", "updated"],
      ["NEW", "Added: ", "added"],
      ["OLD", "Removed: ••••••••", "removed"],
    ]);
    const badge = within(screen.getByRole("tabpanel")).getByText("removed");
    expect(badge.className).toContain("text-destructive");

    await page.user.click(screen.getByRole("switch", { name: "Show values" }));
    expect(diffEntries()).toEqual([
      ["API", "Added: x", "added"],
      ["DB_HOST", "localhost -> db.internal", "updated"],
      ["NEW", "Added: ", "added"],
      ["OLD", "Removed: 1", "removed"],
    ]);
  });

  test("changing a value and back leaves no change", async () => {
    const page = await renderWithFile({ [PATH]: ENV }, "DB_HOST");
    const value = screen.getByLabelText("Value of OLD");
    fireEvent.change(value, { target: { value: "2" } });
    fireEvent.change(value, { target: { value: "1" } });
    await openTab(page, "Diff");
    expect(screen.getByText("No changes yet.")).toBeInTheDocument();
  });
});

describe("save and revert", () => {
  test.each([
    ["A=1\n   \nB=2\n", "A=1\n   \nB=3\n"],
    ["A=1\r\n \t\r\n\r\nB=2\r\n", "A=1\r\n \t\r\n\r\nB=3\r\n"],
  ])("an edit in the table leaves every other line's bytes as they were, blank lines included: %j", async (before, after) => {
    const page = await renderWithFile({ [PATH]: before }, "B");
    fireEvent.change(screen.getByLabelText("Value of B"), { target: { value: "3" } });
    await page.user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(page.files.get(PATH)).toBe(after));
  });

  test("Save writes the raw text with the history choice and the versions kept, and reports the counts", async () => {
    const page = await renderWithFile({ [PATH]: ENV }, "DB_HOST");
    fireEvent.change(screen.getByLabelText("Value of DB_HOST"), { target: { value: "h" } });
    await page.user.click(screen.getByRole("button", { name: "Remove OLD" }));
    await page.user.click(screen.getByRole("switch", { name: "Keep history" }));
    await page.user.click(screen.getByRole("button", { name: "Save" }));

    // The write follows the digest of the text, which the page computes first.
    await waitFor(() =>
      expect(page.writes()).toEqual([
        {
          cmd: "write_env_file",
          path: PATH,
          content: "# db\nDB_HOST=h\nDB_PASS=hunter2\n",
          options: { createBackup: false, keepHistory: false, versionsKept: 50 },
          expectedHash: hashOf(ENV),
        },
      ]),
    );
    expect(page.files.get(PATH)).toBe("# db\nDB_HOST=h\nDB_PASS=hunter2\n");
    // The toast follows the host's answer, after the click has returned.
    await waitFor(() =>
      expect(page.toasts.at(-1)).toEqual({
        kind: "success",
        title: "File saved",
        description: "Added: 0, Updated: 1, Removed: 1.",
      }),
    );
    expect(screen.getByText("File saved.")).toBeInTheDocument();
    await openTab(page, "Diff");
    expect(screen.getByText("No changes yet.")).toBeInTheDocument();

    // With nothing changed Save is disabled (its tooltip says why), and
    // Ctrl+S writes nothing: the toast says so.
    const saveButton = screen.getByRole("button", { name: "Save" });
    expect(saveButton).toBeDisabled();
    expect(saveButton).toHaveAttribute("title", "No unsaved changes");
    // fireEvent answers false when the page took over the key (preventDefault).
    expect(fireEvent.keyDown(window, { key: "s", ctrlKey: true })).toBe(false);
    await waitFor(() => expect(page.toasts.at(-1)).toEqual({ kind: "message", title: "No changes to save" }));
    expect(page.writes()).toHaveLength(1);
  });

  test("a failed save keeps the changes and says why, with the path", async () => {
    const page = await renderWithFile({ [PATH]: ENV }, "DB_HOST");
    page.bridge.on("write_env_file", () => {
      throw { type: "IoError", message: "No space left on device (os error 28)", reason: "noSpace" };
    });
    fireEvent.change(screen.getByLabelText("Value of OLD"), { target: { value: "2" } });
    await page.user.click(screen.getByRole("button", { name: "Save" }));
    const sentence = `There is no space left to save ${PATH}. Free some space, then save again.`;
    await waitFor(() => expect(page.toasts.at(-1)).toEqual({ kind: "error", title: "Save failed", description: sentence }));
    expect(screen.getByRole("status")).toHaveTextContent(sentence);
    await openTab(page, "Diff");
    expect(diffEntries()).toHaveLength(1);
  });

  test("Revert from the raw tab reloads the file and returns to the table", async () => {
    const page = await renderWithFile({ [PATH]: ENV }, "DB_HOST");
    await openTab(page, "Raw");
    await replaceRawText("X=1");
    await page.user.click(screen.getByRole("button", { name: "Revert" }));
    const question = await screen.findByRole("alertdialog", { name: "Discard all unsaved changes to .env?" });
    expect(within(question).getAllByRole("button").map((button) => button.textContent)).toEqual(["Discard", "Cancel"]);
    await page.user.click(within(question).getByRole("button", { name: "Discard" }));
    expect(await screen.findByRole("tab", { name: "Table", selected: true })).toBeInTheDocument();
    expect(keyFields().map((field) => field.value)).toEqual(["DB_HOST", "DB_PASS", "OLD"]);
    expect(screen.getByRole("status")).toHaveTextContent("Loaded .env");
  });
});

test.each([
  [{ key: "s", ctrlKey: true }, false, true],
  [{ key: "S", ctrlKey: true }, false, true],
  [{ key: "s", metaKey: true }, true, true],
  [{ key: "s", metaKey: true }, false, false],
  [{ key: "s", ctrlKey: true }, true, false],
  [{ key: "s", ctrlKey: true, shiftKey: true }, false, false],
  [{ key: "a", ctrlKey: true }, false, false],
])("save shortcut %o on mac=%s: %s", (init, mac, expected) => {
  expect(isSaveShortcut(new KeyboardEvent("keydown", init), mac)).toBe(expected);
});

test("a file that cannot be read fills the editor with why, its path and Try again; read again with unsaved edits, the file stays open with them", async () => {
  const LOCAL = "/p/a/.env.local";
  const page = await renderWithFile({ [PATH]: ENV, [LOCAL]: "LOCAL=1\n" }, "DB_HOST");
  const denied = { type: "IoError", message: "Permission denied (os error 13)", reason: "permissionDenied" };
  let unreadable: string | null = LOCAL;
  page.bridge.on("read_env_file", ({ path }) => {
    if (path === unreadable) throw denied;
    return documentOf(fileRef(String(path)), page.files.get(String(path))!);
  });
  await page.user.click(screen.getByRole("treeitem", { name: /^\.env\.local/ }));
  const alert = await screen.findByRole("alert");
  expect(alert).toHaveTextContent(`Tessary cannot read ${LOCAL}: permission denied.`);
  expect(within(alert).getByText(LOCAL)).toBeVisible();
  expect(screen.queryByRole("tab", { name: "Table" })).toBeNull();
  expect(keyFields()).toEqual([]);
  expect(screen.getByRole("treeitem", { name: /^\.env\.local/ })).toHaveAttribute("aria-selected", "true");

  unreadable = null;
  await page.user.click(within(alert).getByRole("button", { name: "Try again" }));
  expect(await screen.findByDisplayValue("LOCAL")).toBeInTheDocument();
  expect(screen.queryByRole("alert")).toBeNull();

  // Read again with unsaved edits, the file stays open with them; the status line says why.
  fireEvent.change(screen.getByLabelText("Value of LOCAL"), { target: { value: "2" } });
  unreadable = LOCAL;
  await page.user.click(screen.getByRole("button", { name: "Revert" }));
  await page.user.click(await screen.findByRole("button", { name: "Discard" }));
  await waitFor(() => expect(screen.getByRole("status")).toHaveTextContent(`Tessary cannot read ${LOCAL}: permission denied.`));
  expect(screen.getByLabelText("Value of LOCAL")).toHaveValue("2");
  expect(screen.queryByRole("alert")).toBeNull();
});
