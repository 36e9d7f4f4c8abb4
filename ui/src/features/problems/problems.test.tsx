// The open file's problems: where they show, and fixes made and undone as edits.

import { describe, expect, test } from "vitest";
import { waitFor } from "@testing-library/react";
import { READ_AS_KEY } from "@/lib/storage";
import { renderWithFile, screen, within } from "@/test/pageHarness";
import { forEachDiagnostic } from "@codemirror/lint";
import { rawEditor, rawEditorText } from "@/test/rawEditor";

const ENV = "COLOR=foo#bar\nA=1\nA=2\nRUN=$(whoami)\nb=x\n";

async function openProblems(user: { click: (element: Element) => Promise<void> }) {
  await user.click(await screen.findByRole("tab", { name: /^Problems/ }));
  return screen.getByRole("tabpanel");
}

describe("problems of the open file", () => {
  test("the tab counts errors and warnings, the list says each on its line, style apart, rows and the file list are marked", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "COLOR");
    const tab = await screen.findByRole("tab", { name: "Problems (3)" }, { timeout: 5000 });
    await user.click(tab);
    const panel = screen.getByRole("tabpanel");
    expect(within(panel).getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "Line 1: Loaders read COLOR differently: Python (python-dotenv), Go (godotenv), and Docker Compose read another value.Quote value",
      "Line 2: A is set 2 times; the last one (line 3) is used.Keep the last one",
      "Line 4: RUN holds $(…): the shell and some loaders run it as a command.",
      "Line 5: b has lower-case letters.",
    ]);
    expect(within(panel).getByText("Style (1)")).toBeInTheDocument();
    // The file list shows the count beside the file.
    expect(screen.getByRole("img", { name: "3 problems" })).toBeInTheDocument();
    // A row carries its variable's first problem.
    await user.click(screen.getByRole("tab", { name: "Table" }));
    expect(screen.getByText("A is set 2 times; the last one (line 3) is used.")).toBeInTheDocument();
  });

  test("a fix is one edit: the text changes, the problem goes, Undo brings both back", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "COLOR");
    const panel = await openProblems(user);
    await user.click(within(panel).getByRole("button", { name: "Quote value" }));
    expect(await screen.findByRole("tab", { name: "Problems (2)" })).toBeInTheDocument();
    expect(within(panel).getByRole("status")).toHaveTextContent("Fixed: Quote value.");
    await user.click(within(panel).getByRole("button", { name: "Undo" }));
    expect(await screen.findByRole("tab", { name: "Problems (3)" })).toBeInTheDocument();

    await user.click(within(panel).getByRole("button", { name: "Keep the last one" }));
    await screen.findByRole("tab", { name: "Problems (2)" });
    await user.click(screen.getByRole("tab", { name: "Raw" }));
    expect(await rawEditorText()).toBe("COLOR=foo#bar\nA=2\nRUN=$(whoami)\nb=x\n");
  });

  test("Ctrl+Z in the list undoes the fix; an entry shows its line in the raw tab", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "COLOR");
    const panel = await openProblems(user);
    await user.click(within(panel).getByRole("button", { name: "Quote value" }));
    await screen.findByRole("tab", { name: "Problems (2)" });
    await user.keyboard("{Control>}z{/Control}");
    await screen.findByRole("tab", { name: "Problems (3)" });

    await user.click(within(panel).getByRole("button", { name: /^Line 4:/ }));
    await waitFor(() => expect(screen.getByRole("tab", { name: "Raw" })).toHaveAttribute("aria-selected", "true"));
    await waitFor(() => expect(document.querySelector(".cm-activeLine")?.textContent).toMatch(/^RUN=/));
  });

  test("a credential in an example file can be replaced with a placeholder", async () => {
    const token = "ghp_aB3dE5gH7jK9mN1pQ3sT5vW7yZ9bC1dE3fG5";
    const { user } = await renderWithFile({ "/p/a/.env.example": `GITHUB_TOKEN=${token}\n` }, "GITHUB_TOKEN");
    const panel = await openProblems(user);
    expect(within(panel).getByRole("listitem")).toHaveTextContent(
      "Line 1: GITHUB_TOKEN looks like a real GitHub token. Example files are shared; put a placeholder here.",
    );
    // The secret counts, in the tab and on the file, in the warning colour.
    expect(screen.getByRole("tab", { name: "Problems (1)" })).toBeInTheDocument();
    expect(screen.getByRole("img", { name: "1 problem" })).toHaveAttribute("data-worst", "warning");
    await user.click(within(panel).getByRole("button", { name: "Replace with a placeholder" }));
    await waitFor(() => expect(within(panel).getByText("No problems found.")).toBeInTheDocument());
    expect(screen.queryByRole("img", { name: /problem/ })).toBeNull();
  });

  test("a file the loader refuses has its badge in the error colour", async () => {
    await renderWithFile({ "/p/a/.env": "A=1\nTOKEN\nB=2\n" }, "A");
    expect(await screen.findByRole("img", { name: /^\d+ problems?$/ })).toHaveAttribute("data-worst", "error");
  });

  test("while values are hidden, the list, the row and the raw editor's underline say no name taken from a value", async () => {
    // Read as the shell, which expands the reference (plain Node would take it for text).
    const stored = { [READ_AS_KEY]: JSON.stringify({ "/p/a": "shell" }) };
    const { user } = await renderWithFile({ "/p/a/.env": "DB_PASSWORD=aB3$kLmN9pQrStUv\n" }, "DB_PASSWORD", { stored });
    const hidden = "DB_PASSWORD refers to a name that is not set above it.";
    const shown = "DB_PASSWORD refers to kLmN9pQrStUv, which is not set above it.";
    const said = async () => {
      await user.click(screen.getByRole("tab", { name: "Table" }));
      const row = screen.getByText(/DB_PASSWORD refers to/).textContent?.trim();
      const panel = await openProblems(user);
      const listed = within(panel).getByRole("listitem").textContent;
      await user.click(screen.getByRole("tab", { name: "Raw" }));
      const editor = await rawEditor();
      const underlined: string[] = [];
      await waitFor(() => {
        underlined.length = 0;
        forEachDiagnostic(editor.state, (diagnostic) => underlined.push(diagnostic.message));
        expect(underlined).toHaveLength(1);
      });
      return [row, listed, ...underlined];
    };
    expect(await said()).toEqual([hidden, `Line 1: ${hidden}`, hidden]);
    await user.click(screen.getByRole("switch", { name: "Show values" }));
    expect(await said()).toEqual([shown, `Line 1: ${shown}`, shown]);
  });
});
