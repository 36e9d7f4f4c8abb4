// The table shows and writes what programs load from the file, as the
// project's loader reads it.

import { describe, expect, test } from "vitest";
import { fireEvent, waitFor } from "@testing-library/react";
import { group, keyFields, renderWithFile, screen, valueFields, within } from "@/test/pageHarness";
import { rawEditorText, replaceRawText } from "@/test/rawEditor";
import { fileRef } from "@/test/fixtures";

const PEM = "-----BEGIN KEY-----\nabc\n-----END KEY-----";
const ENV = `# keys\nA="quoted value"\nB=plain # note\nC='single'\nKEY="${PEM}"\nD=foo#bar\nE=""\n`;

async function showValues(user: { click: (element: Element) => Promise<void> }) {
  await user.click(screen.getByRole("switch", { name: "Show values" }));
}

describe("values as the loader reads them", () => {
  test("quotes and inline comments are not part of the value; a multi-line value is one row showing every line", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "A");
    await showValues(user);
    expect(keyFields().map((field) => field.value)).toEqual(["A", "B", "C", "KEY", "D", "E"]);
    expect(valueFields().map((field) => field.value)).toEqual(["quoted value", "plain", "single", PEM, "foo", ""]);
    const pem = screen.getByLabelText("Value of KEY");
    expect(pem.tagName).toBe("TEXTAREA");
    expect(pem).toHaveAttribute("rows", "3");
  });

  test("an edited value is written so that it reads back, keeping the rest of the line", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "A");
    fireEvent.change(screen.getByLabelText("Value of A"), { target: { value: "p#ss word" } });
    fireEvent.change(screen.getByLabelText("Value of B"), { target: { value: " lead" } });
    fireEvent.change(screen.getByLabelText("Value of KEY"), { target: { value: "l1\nl2" } });
    expect(await rawTextAfterTab(user)).toBe(
      `# keys\nA="p#ss word"\nB=' lead' # note\nC='single'\nKEY="l1\nl2"\nD=foo#bar\nE=""\n`,
    );
  });

  test("Shift+Enter puts a line feed into a one-line value, which becomes a field of two lines", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": "A=ab\n" }, "A");
    await showValues(user);
    const field = screen.getByLabelText("Value of A") as HTMLInputElement;
    await user.click(field);
    field.setSelectionRange(1, 1);
    await user.keyboard("{Shift>}{Enter}{/Shift}x");
    const area = screen.getByLabelText("Value of A") as HTMLTextAreaElement;
    expect(area.tagName).toBe("TEXTAREA");
    expect(area).toHaveValue("a\nxb");
    expect(document.activeElement).toBe(area);
    expect(await rawTextAfterTab(user)).toBe('A="a\nxb"\n');
  });

  test("a multi-line value typed over keeps the focus when its field becomes a one-line field", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": 'A="l1\nl2"\n' }, "A");
    await user.click(screen.getByLabelText("Value of A"));
    await user.keyboard("{Control>}a{/Control}xy");
    const field = screen.getByLabelText("Value of A") as HTMLInputElement;
    expect(field.tagName).toBe("INPUT");
    expect(field).toHaveValue("xy");
    expect(document.activeElement).toBe(field);
    expect(field.selectionStart).toBe(2);
  });

  test("a value no form of which every loader reads back says so on its row", async () => {
    await renderWithFile({ "/p/a/.env": "A=1\n" }, "A");
    expect(screen.queryByText("Other loaders would read this value differently.")).toBeNull();
    // Python expands ${...} even inside single quotes.
    fireEvent.change(screen.getByLabelText("Value of A"), { target: { value: "${HOME}/x" } });
    expect(screen.getByText("Other loaders would read this value differently.")).toBeInTheDocument();
  });

  test("a value too long for a field is shown read-only, never cut", async () => {
    const long = "x".repeat(600_000);
    await renderWithFile({ "/p/a/.env": `A=${long}\n` }, "A");
    const field = screen.getByLabelText("Value of A");
    expect(field).toHaveAttribute("readonly");
    expect(field).toHaveValue(long);
    expect(screen.getByText("Too long to edit here; use the Raw tab.")).toBeInTheDocument();
  });
});

describe("Read as", () => {
  const files = { "/p/a/.env": "A=foo#bar\nB: 1\n" };
  const groups = [{ ...group("a", [fileRef("/p/a/.env")]), projectFiles: ["go.mod", "requirements.txt"] }];

  test("the default comes from the project files, and a choice changes the reading and is remembered per folder", async () => {
    const { user, storage } = await renderWithFile(files, "A", { groups });
    await showValues(user);
    // requirements.txt comes before go.mod in the order of preference.
    expect(screen.getByText("Detected from requirements.txt")).toBeInTheDocument();
    const select = screen.getByRole("combobox", { name: "Read as" });
    expect(select).toHaveTextContent("Python (python-dotenv)");
    // Python keeps "#bar" and skips "B: 1".
    expect(valueFields().map((field) => field.value)).toEqual(["foo#bar"]);

    await user.click(select);
    await user.click(await screen.findByRole("option", { name: "Node (dotenv)" }));
    expect(valueFields().map((field) => field.value)).toEqual(["foo", "1"]);
    expect(screen.queryByText(/Detected from/)).toBeNull();
    expect(JSON.parse(storage.data.get("tessary:readAs")!)).toEqual({ "/p/a": "node" });
  });

  test("a stored choice is applied at start", async () => {
    localStorage.clear();
    const page = await renderWithFile(files, "A", { groups, stored: { "tessary:readAs": '{"/p/a":"go"}' } });
    expect(screen.getByRole("combobox", { name: "Read as" })).toHaveTextContent("Go (godotenv)");
    expect(page.storage.data.get("tessary:readAs")).toBe('{"/p/a":"go"}');
  });
});

describe("changes count values, not how they are written", () => {
  test("requoting a value is no change of a variable, and the diff says so", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": "A='x'\n" }, "A");
    await user.click(screen.getByRole("tab", { name: "Diff" }));
    expect(screen.getByText("No changes yet.")).toBeInTheDocument();
    await user.click(screen.getByRole("tab", { name: "Raw" }));
    await replaceRawText('A="x" # same\n');
    await user.click(screen.getByRole("tab", { name: "Diff" }));
    expect(screen.getByText("No variable changed; only how the file is written.")).toBeInTheDocument();
  });

  test('the Compare tab counts A="" and A=  # note as empty', async () => {
    const { user } = await renderWithFile({ "/p/a/.env": 'A=""\nB=  # note\n', "/p/a/.env.local": "A=1\nB=2\n" }, "A");
    await user.click(screen.getByRole("tab", { name: "Compare" }));
    const table = within(await screen.findByRole("table"));
    await waitFor(() => expect(table.getAllByText("set")).toHaveLength(2));
    expect(table.getAllByText("empty")).toHaveLength(2);
  });
});

async function rawTextAfterTab(user: { click: (element: Element) => Promise<void> }): Promise<string> {
  await user.click(screen.getByRole("tab", { name: "Raw" }));
  return rawEditorText();
}
