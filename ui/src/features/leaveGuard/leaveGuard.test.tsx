import { describe, expect, test } from "vitest";
import { act, fireEvent, waitFor } from "@testing-library/react";
import { LAST_ROOT_KEY } from "@/lib/storage";
import { hashOf } from "@/test/fixtures";
import { keyFields, renderPage, renderWithFile, screen, within, type Page } from "@/test/pageHarness";
import { rawEditorText, replaceRawText } from "@/test/rawEditor";

const ENV = "/p/a/.env";
const LOCAL = "/p/a/.env.local";
const OTHER = "/p/b/.env";
const TEXT = "# db\nDB_HOST=localhost\nDB_PASS=hunter2\n";
const FILES = { [ENV]: TEXT, [LOCAL]: "LOCAL=1\n", [OTHER]: "OTHER=1\n" };

const keys = () => keyFields().map((field) => field.value);
const dot = () => screen.queryByRole("img", { name: "Unsaved changes" });
const fileList = () => within(screen.getByRole("tree", { name: "Projects" }));
const sidebar = fileList;

function setHost(value: string): void {
  fireEvent.change(screen.getByLabelText("Value of DB_HOST"), { target: { value } });
}

async function question(name: string): Promise<HTMLElement> {
  return screen.findByRole("alertdialog", { name });
}

async function answer(page: Page, dialogName: string, button: string): Promise<void> {
  const dialog = await question(dialogName);
  await page.user.click(within(dialog).getByRole("button", { name: button }));
}

describe("dirty state", () => {
  test("follows the text, not the edits: typing a value back is clean again, and saving makes it clean", async () => {
    const page = await renderWithFile(FILES, "DB_HOST");
    expect(dot()).toBeNull();
    setHost("db.internal");
    // The dot sits on the open file's item only.
    expect(within(fileList().getByRole("treeitem", { selected: true })).getByRole("img", { name: "Unsaved changes" })).toBeVisible();
    expect(within(fileList().getByRole("treeitem", { name: /\.env\.local/ })).queryByRole("img")).toBeNull();
    setHost("localhost");
    expect(dot()).toBeNull();
    setHost("db.internal");
    await page.user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(dot()).toBeNull());
    expect(page.files.get(ENV)).toBe("# db\nDB_HOST=db.internal\nDB_PASS=hunter2\n");
  });

  test("the page holds the leave-page question only while there are unsaved edits", async () => {
    await renderWithFile(FILES, "DB_HOST");
    const leave = () => {
      const event = new Event("beforeunload", { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(leave()).toBe(false);
    setHost("db.internal");
    expect(leave()).toBe(true);
    setHost("localhost");
    expect(leave()).toBe(false);
  });
});

type Gesture = {
  name: string;
  run(page: Page): Promise<void>;
  /** The gesture went on: the edited document is gone. */
  wentOn(page: Page): Promise<void>;
};

const gestures: Gesture[] = [
  {
    name: "opening another file",
    run: (page) => page.user.click(fileList().getByRole("treeitem", { name: /\.env\.local/ })),
    wentOn: async () => {
      await screen.findByDisplayValue("LOCAL");
    },
  },
  {
    name: "selecting another project",
    run: (page) => page.user.click(sidebar().getByRole("treeitem", { name: /^b/ })),
    wentOn: async () => {
      await screen.findByDisplayValue("OTHER");
    },
  },
  {
    name: "picking another folder",
    run: (page) => page.user.click(screen.getByRole("button", { name: "Select folder" })),
    wentOn: async (page) => {
      await waitFor(() => expect(page.storage.data.get(LAST_ROOT_KEY)).toBe("/q"));
      await waitFor(() => expect(page.toasts.map((toast) => toast.title)).toContain("Folder selected"));
    },
  },
  {
    name: "forgetting the saved folder",
    run: async (page) => {
      // After Cancel the settings dialog is still open.
      if (!screen.queryByRole("button", { name: "Forget saved folder" })) {
        await page.user.click(screen.getByRole("button", { name: "Settings" }));
      }
      await page.user.click(await screen.findByRole("button", { name: "Forget saved folder" }));
    },
    wentOn: async (page) => {
      await waitFor(() => expect(page.storage.data.has(LAST_ROOT_KEY)).toBe(false));
      expect(await screen.findByText("Choose a folder to find and edit your .env files.")).toBeInTheDocument();
    },
  },
];

async function editedPage(): Promise<Page> {
  const page = renderPage({ files: FILES, root: "/p", pickFolder: "/q" });
  await screen.findAllByDisplayValue("DB_HOST");
  setHost("db.internal");
  return page;
}

describe.each(gestures)("$name while there are unsaved edits", ({ run, wentOn }) => {
  test("asks first; Cancel and Escape keep the edits, a failed save does not go on, a save does", async () => {
    const page = await editedPage();
    const reads = () => page.bridge.calls.filter((call) => call.cmd === "read_env_file").length;
    const readsBefore = reads();

    await run(page);
    const dialog = await question("Discard unsaved changes?");
    expect(dialog).toHaveAccessibleDescription("Your changes to .env have not been saved.");
    expect(within(dialog).getAllByRole("button").map((button) => button.textContent)).toEqual([
      "Save",
      "Discard",
      "Cancel",
    ]);
    expect(within(dialog).getByRole("button", { name: "Cancel" })).toHaveFocus();
    await page.user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();

    await run(page);
    await question("Discard unsaved changes?");
    await page.user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(screen.getByLabelText("Value of DB_HOST")).toHaveValue("db.internal");
    expect(reads()).toBe(readsBefore);
    expect(page.bridge.pickFolderCalls).toBe(0);

    page.bridge.on("write_env_file", () => {
      throw { type: "IoError", message: "No space left on device (os error 28)", reason: "noSpace" };
    });
    await run(page);
    await answer(page, "Discard unsaved changes?", "Save");
    await waitFor(() =>
      expect(page.toasts.at(-1)).toEqual({
        kind: "error",
        title: "Save failed",
        description: `There is no space left to save ${ENV}. Free some space, then save again.`,
      }),
    );
    expect(screen.getByLabelText("Value of DB_HOST")).toHaveValue("db.internal");
    expect(reads()).toBe(readsBefore);
    expect(page.files.get(ENV)).toBe(TEXT);

    page.bridge.on("write_env_file", ({ content }) => void page.files.set(ENV, String(content)));
    await run(page);
    await answer(page, "Discard unsaved changes?", "Save");
    await wentOn(page);
    expect(page.files.get(ENV)).toBe("# db\nDB_HOST=db.internal\nDB_PASS=hunter2\n");
  });

  test("Discard goes on without writing", async () => {
    const page = await editedPage();
    await run(page);
    await answer(page, "Discard unsaved changes?", "Discard");
    await wentOn(page);
    expect(page.writes()).toEqual([]);
    expect(page.files.get(ENV)).toBe(TEXT);
  });
});

test("the save shortcut does nothing while a question is on screen", async () => {
  const page = await editedPage();
  await page.user.click(fileList().getByRole("treeitem", { name: /\.env\.local/ }));
  await question("Discard unsaved changes?");
  fireEvent.keyDown(window, { key: "s", ctrlKey: true });
  // Whatever the key started has run: the fake host answers within the same task.
  await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
  expect(page.writes()).toEqual([]);
});

test("nothing is asked while there are no unsaved edits", async () => {
  const page = await renderWithFile(FILES, "DB_HOST");
  await page.user.click(fileList().getByRole("treeitem", { name: /\.env\.local/ }));
  expect(await screen.findByDisplayValue("LOCAL")).toBeInTheDocument();
  expect(screen.queryByRole("alertdialog")).toBeNull();
});

describe("a save after another program changed the file", () => {
  const OUTSIDE = "# db\nDB_HOST=changed.elsewhere\n";

  async function conflict(): Promise<Page> {
    const page = await renderWithFile(FILES, "DB_HOST");
    setHost("db.internal");
    page.files.set(ENV, OUTSIDE);
    await page.user.click(screen.getByRole("button", { name: "Save" }));
    const dialog = await question("File changed on disk");
    expect(dialog).toHaveAccessibleDescription(".env was changed by another program after you opened it.");
    expect(within(dialog).getByRole("button", { name: "Cancel" })).toHaveFocus();
    // The refused write expected the bytes first read, and wrote nothing.
    expect(page.writes()).toHaveLength(1);
    expect(page.writes()[0]!.expectedHash).toBe(hashOf(TEXT));
    expect(page.files.get(ENV)).toBe(OUTSIDE);
    return page;
  }

  test("Cancel writes nothing and keeps the edits", async () => {
    const page = await conflict();
    await answer(page, "File changed on disk", "Cancel");
    expect(page.files.get(ENV)).toBe(OUTSIDE);
    expect(screen.getByLabelText("Value of DB_HOST")).toHaveValue("db.internal");
    expect(dot()).not.toBeNull();
    expect(page.toasts.filter((toast) => toast.kind === "error")).toEqual([]);
  });

  test("Reload shows what is on disk and drops the edits", async () => {
    const page = await conflict();
    await answer(page, "File changed on disk", "Reload");
    await waitFor(() => expect(screen.getByLabelText("Value of DB_HOST")).toHaveValue("changed.elsewhere"));
    expect(keys()).toEqual(["DB_HOST"]);
    expect(page.files.get(ENV)).toBe(OUTSIDE);
    expect(dot()).toBeNull();
  });

  test("Overwrite writes the edits over the new content, expecting the bytes it just read", async () => {
    const page = await conflict();
    await answer(page, "File changed on disk", "Overwrite");
    await waitFor(() => expect(page.files.get(ENV)).toBe("# db\nDB_HOST=db.internal\nDB_PASS=hunter2\n"));
    expect(page.writes().map((write) => write.expectedHash)).toEqual([hashOf(TEXT), hashOf(OUTSIDE)]);
    await waitFor(() => expect(dot()).toBeNull());
    // The next save expects what this one wrote, so it is not refused.
    setHost("db.internal.2");
    await page.user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(page.writes()).toHaveLength(3));
    expect(page.writes()[2]!.expectedHash).toBe(hashOf("# db\nDB_HOST=db.internal\nDB_PASS=hunter2\n"));
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});

describe("the notice that the open file changed on disk", () => {
  const banner = () => screen.queryByText(".env changed on disk.");

  test("shows a banner for the open file only; Dismiss hides it", async () => {
    const page = await renderWithFile(FILES, "DB_HOST");
    act(() => page.bridge.emitNotice({ type: "fileChanged", path: LOCAL }));
    act(() => page.bridge.emitNotice({ type: "somethingElse", path: ENV }));
    expect(banner()).toBeNull();
    // Told of, but the bytes are those the page holds: nothing to say.
    act(() => page.bridge.emitNotice({ type: "fileChanged", path: ENV }));
    await waitFor(() => expect(page.bridge.calls.filter((call) => call.cmd === "read_env_file")).toHaveLength(2));
    expect(banner()).toBeNull();
    page.files.set(ENV, "FRESH=1\n");
    act(() => page.bridge.emitNotice({ type: "fileChanged", path: ENV }));
    expect(await screen.findByText(".env changed on disk.")).toBeInTheDocument();
    // Above the tabs.
    const tabs = screen.getByRole("tablist");
    expect(banner()!.compareDocumentPosition(tabs) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    await page.user.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(banner()).toBeNull();
  });

  test("Reload reads the file again at once when nothing is unsaved", async () => {
    const page = await renderWithFile(FILES, "DB_HOST");
    page.files.set(ENV, "FRESH=1\n");
    act(() => page.bridge.emitNotice({ type: "fileChanged", path: ENV }));
    await page.user.click(await screen.findByRole("button", { name: "Reload" }));
    expect(await screen.findByDisplayValue("FRESH")).toBeInTheDocument();
    expect(banner()).toBeNull();
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  test("Reload with unsaved edits asks first: Cancel keeps them and the banner, Discard reloads", async () => {
    const page = await renderWithFile(FILES, "DB_HOST");
    setHost("db.internal");
    page.files.set(ENV, "FRESH=1\n");
    act(() => page.bridge.emitNotice({ type: "fileChanged", path: ENV }));
    await page.user.click(await screen.findByRole("button", { name: "Reload" }));
    await answer(page, "Discard unsaved changes?", "Cancel");
    expect(screen.getByLabelText("Value of DB_HOST")).toHaveValue("db.internal");
    expect(banner()).not.toBeNull();
    await page.user.click(screen.getByRole("button", { name: "Reload" }));
    await answer(page, "Discard unsaved changes?", "Discard");
    expect(await screen.findByDisplayValue("FRESH")).toBeInTheDocument();
    expect(banner()).toBeNull();
    expect(page.writes()).toEqual([]);
  });
});

describe("line endings", () => {
  const CRLF = "# db\r\nDB_HOST=localhost\r\nDB_PASS=hunter2\r\n";

  test("a CRLF file is edited as lines, saved back byte for byte, and stays CRLF after an edit", async () => {
    const page = await renderWithFile({ [ENV]: CRLF }, "DB_HOST");
    expect(dot()).toBeNull();
    await page.user.click(screen.getByRole("tab", { name: "Raw" }));
    expect(await rawEditorText()).toBe("# db\nDB_HOST=localhost\nDB_PASS=hunter2\n");
    // Shown as lines, the file is not changed by that: nothing to save.
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();

    await page.user.click(screen.getByRole("tab", { name: "Table" }));
    setHost("db.internal");
    await page.user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(page.writes()).toHaveLength(1));
    expect(page.files.get(ENV)).toBe("# db\r\nDB_HOST=db.internal\r\nDB_PASS=hunter2\r\n");
    await waitFor(() => expect(dot()).toBeNull());
  });

  test("a line typed in the raw editor of a CRLF file is saved with CRLF as well", async () => {
    const page = await renderWithFile({ [ENV]: CRLF }, "DB_HOST");
    await page.user.click(screen.getByRole("tab", { name: "Raw" }));
    await replaceRawText("# db\nDB_HOST=localhost\nDB_PASS=hunter2\nNEW=1");
    await page.user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(page.files.get(ENV)).toBe(`${CRLF}NEW=1`));
  });
});
