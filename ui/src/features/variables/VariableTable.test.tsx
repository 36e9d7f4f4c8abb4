import { describe, expect, test, vi } from "vitest";
import { fireEvent, waitFor } from "@testing-library/react";
import { keyFields, renderPage, renderWithFile, screen, valueFields, within } from "@/test/pageHarness";
import { rawEditorText } from "@/test/rawEditor";

const ENV = "# settings\nDB_HOST=localhost\nmongodb_url=mongo://x\nexport API_URL = x\nDB_HOST=remote\n# tail\n";

describe("rows", () => {
  test("one row per key in file order, values masked, duplicates flagged above the tabs", async () => {
    await renderWithFile({ "/p/a/.env": ENV }, "DB_HOST");
    expect(keyFields().map((field) => field.value)).toEqual(["DB_HOST", "mongodb_url", "API_URL"]);
    expect(valueFields().map((field) => field.type)).toEqual(["password", "password", "password"]);
    // The banner follows the lines a moment behind the table.
    expect(await screen.findByText("Duplicate keys detected: DB_HOST")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Remove mongodb_url" })).toHaveAttribute("title", "Remove mongodb_url");
  });

  test("the filter matches keys case-insensitively and survives edits", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "DB_HOST");
    await user.type(screen.getByRole("searchbox", { name: "Search by key" }), "db");
    expect(keyFields().map((field) => field.value)).toEqual(["DB_HOST", "mongodb_url"]);
    // A rename that leaves the filter drops the row at once.
    fireEvent.change(keyFields()[1]!, { target: { value: "mongo" } });
    expect(keyFields().map((field) => field.value)).toEqual(["DB_HOST"]);
  });

  test("Show values turns the value fields into plain text fields showing the values loaders use", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "DB_HOST");
    await user.click(screen.getByRole("switch", { name: "Show values" }));
    // DB_HOST is set twice: the last one counts.
    expect(valueFields().map((field) => field.value)).toEqual(["remote", "mongo://x", "x"]);
    expect(valueFields().every((field) => field.type === "text")).toBe(true);
  });

  test("no value is in the page's markup, masked or shown, one-line or multi-line, as read or typed", async () => {
    const secrets = ["aB3kLmN9pQrStUv", "line one of zqx\nline two of zqx"];
    const { user } = await renderWithFile({ "/p/a/.env": `TOKEN=${secrets[0]}\nCERT="${secrets[1]}"\n` }, "TOKEN");
    const markupHoldsNoValue = () => {
      const markup = document.documentElement.outerHTML;
      for (const piece of ["aB3kLmN9", "kLmN9pQr", "zqx", "typed9"]) expect(markup).not.toContain(piece);
    };
    markupHoldsNoValue();
    await user.click(screen.getByRole("switch", { name: "Show values" }));
    expect(valueFields().map((field) => field.value)).toEqual(secrets);
    markupHoldsNoValue();
    await user.type(valueFields()[0]!, "typed9");
    expect(valueFields()[0]).toHaveValue(`${secrets[0]}typed9`);
    markupHoldsNoValue();
  });
});

describe("edits", () => {
  test("Ctrl+Z outside a text field takes the table's edits back one by one; Ctrl+Shift+Z and Ctrl+Y bring them again", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "DB_HOST");
    await user.click(screen.getByRole("switch", { name: "Show values" }));
    await user.type(valueFields()[1]!, "23");
    await user.click(screen.getByRole("button", { name: "Remove API_URL" }));
    const keys = () => keyFields().map((field) => field.value);
    // Inside a field the field's own undo applies.
    valueFields()[0]!.focus();
    await user.keyboard("{Control>}z{/Control}");
    expect(keys()).toEqual(["DB_HOST", "mongodb_url"]);
    valueFields()[0]!.blur();

    await user.keyboard("{Control>}z{/Control}");
    expect(keys()).toEqual(["DB_HOST", "mongodb_url", "API_URL"]);
    // The keys typed into one field are one step.
    await user.keyboard("{Control>}z{/Control}");
    expect(valueFields()[1]).toHaveValue("mongo://x");
    await user.keyboard("{Control>}z{/Control}");
    expect(valueFields()[1]).toHaveValue("mongo://x");
    await user.keyboard("{Control>}{Shift>}z{/Shift}{/Control}");
    expect(valueFields()[1]).toHaveValue("mongo://x23");
    await user.keyboard("{Control>}y{/Control}");
    expect(keys()).toEqual(["DB_HOST", "mongodb_url"]);
  });

  test("a key typed keeps the case typed, on every line of the key; only a new row's key is upper-cased", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "DB_HOST");
    const api = keyFields()[2]!;
    await user.tripleClick(api);
    await user.keyboard("Api_Url");
    expect(api).toHaveValue("Api_Url");
    await user.type(keyFields()[0]!, "_2");
    expect(keyFields().map((field) => field.value)).toEqual(["DB_HOST_2", "mongodb_url", "Api_Url"]);
    await expect(rawTextAfterTab(user)).resolves.toBe(
      "# settings\nDB_HOST_2=localhost\nmongodb_url=mongo://x\nexport Api_Url = x\nDB_HOST_2=remote\n# tail\n",
    );
    await user.click(screen.getByRole("tab", { name: "Table" }));
    await user.click(screen.getByRole("button", { name: "Add variable" }));
    const added = await screen.findByDisplayValue("NEW_KEY");
    expect(document.activeElement).toBe(added);
    // The new key is selected: typing replaces it; Enter goes on to the value.
    await user.keyboard("db port{Enter}5432");
    expect(keyFields().at(-1)).toHaveValue("DB_PORT");
    expect(screen.getByLabelText("Value of DB_PORT")).toHaveFocus();
    expect(screen.getByLabelText("Value of DB_PORT")).toHaveValue("value5432");
  });

  test.each([
    ["a blank", "A B"],
    ["a dash", "A-B"],
    ["a leading digit", "1A"],
    ["a dot", "A.B"],
  ])("a key with %s is refused with the reason, and stays as it was", async (_what, typed) => {
    await renderWithFile({ "/p/a/.env": "A=1\n" }, "A");
    const key = keyFields()[0]!;
    fireEvent.change(key, { target: { value: typed } });
    expect(key).toHaveValue("A");
    expect(screen.getByRole("alert")).toHaveTextContent('A key may hold letters, digits and "_" and may not start with a digit.');
    fireEvent.change(key, { target: { value: "AB" } });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  test("a key cannot be erased: the field keeps its last character and the status says why", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": "AB=1\n" }, "AB");
    const key = keyFields()[0]!;
    await user.type(key, "{Backspace}{Backspace}");
    expect(key).toHaveValue("A");
    expect(screen.getByText("Key cannot be empty.")).toBeInTheDocument();
    fireEvent.change(key, { target: { value: "   " } });
    expect(key).toHaveValue("A");
  });

  test("the caret stays where the user types inside a key", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": "DBHOST=1\n" }, "DBHOST");
    const key = keyFields()[0]!;
    await user.click(key);
    key.setSelectionRange(2, 2);
    await user.keyboard("_x");
    expect(key).toHaveValue("DB_xHOST");
    expect(key.selectionStart).toBe(4);
  });

  test("a value edit sets every line of that key; remove drops them all", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "DB_HOST");
    fireEvent.change(screen.getByLabelText("Value of DB_HOST"), { target: { value: "db.example" } });
    fireEvent.change(screen.getByLabelText("Value of API_URL"), { target: { value: "https://y" } });
    expect(await rawTextAfterTab(user)).toBe(
      "# settings\nDB_HOST=db.example\nmongodb_url=mongo://x\nexport API_URL = https://y\nDB_HOST=db.example\n# tail\n",
    );
    await user.click(screen.getByRole("tab", { name: "Table" }));
    await user.click(screen.getByRole("button", { name: "Remove DB_HOST" }));
    expect(keyFields().map((field) => field.value)).toEqual(["mongodb_url", "API_URL"]);
  });

  test("Add variable inserts NEW_KEY after the last variable; a second click only goes back to that row", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "DB_HOST");
    const add = screen.getByRole("button", { name: "Add variable" });
    await user.click(add);
    expect(keyFields().map((field) => field.value)).toEqual(["DB_HOST", "mongodb_url", "API_URL", "NEW_KEY"]);
    // What the user types into the new row survives the next click.
    await user.type(screen.getByLabelText("Value of NEW_KEY"), "{Control>}a{/Control}typed");
    await user.click(add);
    expect(document.activeElement).toBe(keyFields()[3]);
    expect(keyFields()).toHaveLength(4);
    expect(await rawTextAfterTab(user)).toBe(
      "# settings\nDB_HOST=localhost\nmongodb_url=mongo://x\nexport API_URL = x\nDB_HOST=remote\nNEW_KEY=typed\n# tail\n",
    );
  });

  test("Add variable takes the user to NEW_KEY also in a long list, and past a filter that hides it", async () => {
    // jsdom lays nothing out and cannot scroll: a viewport-sized client
    // height, a tall content, and a scrollTo that scrolls as a browser does
    // (the scroll event comes after the call).
    const height = vi.spyOn(Element.prototype, "clientHeight", "get").mockReturnValue(600);
    const contentHeight = vi.spyOn(Element.prototype, "scrollHeight", "get").mockReturnValue(100_000);
    const proto = Element.prototype as unknown as { scrollTo?: (options: ScrollToOptions) => void };
    proto.scrollTo = function (this: Element, options: ScrollToOptions) {
      this.scrollTop = options.top ?? this.scrollTop;
      setTimeout(() => this.dispatchEvent(new Event("scroll")));
    };
    const keys = Array.from({ length: 1000 }, (_, i) => `KEY_${i}=v${i}`);
    const text = [...keys.slice(0, 500), "NEW_KEY=mine", ...keys.slice(500)].join("\n");
    const { user } = await renderWithFile({ "/p/a/.env": text }, "KEY_0");
    expect(screen.queryByLabelText("Value of NEW_KEY")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Add variable" }));
    const key = await screen.findByDisplayValue("NEW_KEY");
    expect(document.activeElement).toBe(key);
    expect(screen.getByLabelText("Value of NEW_KEY")).toHaveValue("mine");

    // Filtered out, the row is brought back: the filter goes, the focus goes to it, nothing is added.
    key.blur();
    await user.type(screen.getByRole("searchbox", { name: "Search by key" }), "KEY_99");
    expect(keyFields().map((field) => field.value)).not.toContain("NEW_KEY");
    await user.click(screen.getByRole("button", { name: "Add variable" }));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByDisplayValue("NEW_KEY")));
    expect(screen.getByRole("searchbox", { name: "Search by key" })).toHaveValue("");
    await user.click(screen.getByRole("tab", { name: "Diff" }));
    expect(screen.getByText("No changes yet.")).toBeInTheDocument();
    height.mockRestore();
    contentHeight.mockRestore();
    delete proto.scrollTo;
  });
});

test("with no file open: only the tool row, Add disabled, the search still takes text", async () => {
  const { user } = renderPage({ groups: [], root: "/p" });
  const search = await screen.findByRole("searchbox", { name: "Search by key" });
  expect(screen.getByRole("button", { name: "Add variable" })).toBeDisabled();
  await user.type(search, "abc");
  expect(search).toHaveValue("abc");
  expect(keyFields()).toHaveLength(0);
});

test("a long file draws only a window of rows, and edits still reach the right line", async () => {
  // jsdom lays nothing out: give every element a viewport-sized client height.
  const height = vi.spyOn(Element.prototype, "clientHeight", "get").mockReturnValue(600);
  const text = Array.from({ length: 1000 }, (_, i) => `KEY_${i}=v${i}`).join("\n");
  const { user } = await renderWithFile({ "/p/a/.env": text }, "KEY_0");
  const drawn = keyFields();
  expect(drawn.length).toBeGreaterThan(0);
  expect(drawn.length).toBeLessThan(100);
  fireEvent.change(screen.getByLabelText("Value of KEY_1"), { target: { value: "changed" } });
  await user.click(screen.getByRole("tab", { name: "Diff" }));
  const diff = within(screen.getByRole("tabpanel"));
  expect(diff.getAllByRole("listitem")).toHaveLength(1);
  expect(diff.getByText("KEY_1")).toBeInTheDocument();
  height.mockRestore();
});

async function rawTextAfterTab(user: { click: (element: Element) => Promise<void> }): Promise<string> {
  await user.click(screen.getByRole("tab", { name: "Raw" }));
  return rawEditorText();
}
