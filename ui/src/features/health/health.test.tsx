import { describe, expect, test } from "vitest";
import { fireEvent, waitFor } from "@testing-library/react";
import { fakeProjectFiles } from "@/test/fakeBridge";
import { documentOf, fileRef } from "@/test/fixtures";
import { group, keyFields, renderPage, renderWithFile, screen, within, type Page } from "@/test/pageHarness";

const ENV = "/p/app/.env";
const EXAMPLE = "/p/app/.env.example";
const LOCAL = "/p/app/.env.local";

const keys = () => keyFields().map((field) => field.value);
const comparison = () => screen.queryByRole("region", { name: /^Compared with/ });
const fileList = () => within(screen.getByRole("tree", { name: "Projects" }));
const fileItem = (fileName: string) => fileList().getByText(fileName, { selector: "span" }).closest<HTMLElement>("[role=treeitem]")!;
const readPaths = (page: Page) =>
  page.bridge.calls.filter((call) => call.cmd === "read_env_file").map((call) => call.path);

describe("comparison with the example file", () => {
  test("lists missing and extra keys once each, in file order, and follows edits as they are made", async () => {
    await renderWithFile(
      {
        [ENV]: "export API_URL=x\nDEBUG=1\nDEBUG=2\nEXTRA=1\nOLD=1\n",
        [EXAMPLE]: "API_URL=\nSECRET=\nDEBUG=\nSECRET=again\nPORT=8080\n",
      },
      "API_URL",
    );
    const section = await screen.findByRole("region", { name: "Compared with .env.example" }, { timeout: 5000 });
    expect(within(section).getByText("Missing (2): SECRET, PORT")).toBeVisible();
    expect(within(section).getByText("Not in .env.example (2): EXTRA, OLD")).toBeVisible();

    fireEvent.click(screen.getByRole("button", { name: "Remove EXTRA" }));
    expect(within(section).getByText("Not in .env.example (1): OLD")).toBeVisible();
    // A renamed key counts under its new name at once.
    fireEvent.change(keyFields()[2]!, { target: { value: "PORT" } });
    expect(within(section).getByText("Missing (1): SECRET")).toBeVisible();
    expect(within(section).queryByText(/^Not in/)).toBeNull();
    fireEvent.change(keyFields()[2]!, { target: { value: "SECRET" } });
    expect(within(section).getByText("Missing (1): PORT")).toBeVisible();
  });

  test("says all keys match when neither side lacks one; the example file and a folder without one show none", async () => {
    const page = await renderWithFile(
      {
        [ENV]: "B=1\nA=2\n",
        [EXAMPLE]: "A=\nB=\n",
        "/p/lone/.env": "LONE=1\n",
      },
      "B",
    );
    expect(await screen.findByText("All keys match .env.example.")).toBeVisible();
    expect(screen.queryByRole("button", { name: "Add missing keys" })).toBeNull();
    // Read first, so the core goes on watching the open file it reads last.
    expect(readPaths(page)).toEqual([EXAMPLE, ENV]);

    await page.user.click(fileItem(".env.example"));
    await waitFor(() => expect(keys()).toEqual(["A", "B"]));
    expect(comparison()).toBeNull();

    await page.user.click(screen.getByRole("treeitem", { name: /^lone/ }));
    await waitFor(() => expect(keys()).toEqual(["LONE"]));
    expect(comparison()).toBeNull();
  });

  test("an example that cannot be read shows no comparison", async () => {
    const groups = [group("app", [fileRef(ENV), fileRef(EXAMPLE)])];
    const page = renderPage({ files: { [ENV]: "A=1\n" }, groups, root: "/p" });
    await screen.findByDisplayValue("A");
    expect(readPaths(page)).toEqual([EXAMPLE, ENV]);
    expect(comparison()).toBeNull();
  });

  test("Add missing keys appends them after the last variable as unsaved edits: export and value kept, shown as added, saved with Save", async () => {
    const page = await renderWithFile(
      {
        [ENV]: "# app\nA=1\n# end\n",
        [EXAMPLE]: "export TOKEN=change-me\nA=\nEMPTY=\nTOKEN=replace-me\nexport PORT=8080\n",
      },
      "A",
    );
    // The file's mark in the list follows the edits, before any save.
    expect(await within(fileItem(".env")).findByText("3 missing")).toBeVisible();
    await page.user.click(await screen.findByRole("button", { name: "Add missing keys" }));
    expect(keys()).toEqual(["A", "TOKEN", "EMPTY", "PORT"]);
    await waitFor(() => expect(within(fileItem(".env")).queryByText(/missing$/)).toBeNull());
    expect(screen.getByText("All keys match .env.example.")).toBeVisible();
    expect(screen.queryByRole("button", { name: "Add missing keys" })).toBeNull();
    expect(screen.getByRole("img", { name: "Unsaved changes" })).toBeVisible();

    await page.user.click(screen.getByRole("tab", { name: "Diff" }));
    const changes = await within(screen.getByRole("tabpanel")).findAllByRole("listitem");
    expect(changes.map((item) => item.textContent)).toEqual([
      expect.stringMatching(/^EMPTY.*added$/),
      expect.stringMatching(/^PORT.*added$/),
      expect.stringMatching(/^TOKEN.*added$/),
    ]);

    await page.user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() =>
      expect(page.files.get(ENV)).toBe("# app\nA=1\nTOKEN=replace-me\nEMPTY=\nexport PORT=8080\n# end\n"),
    );
  });
});

describe("Compare tab", () => {
  const FILES = {
    [ENV]: "API_URL=https://secret.example\nDEBUG=\napi_key=k\n",
    [EXAMPLE]: "API_URL=\nDEBUG=\nSECRET=\n",
    [LOCAL]: "DEBUG=true\nLOCAL_ONLY=hunter2\n",
  };
  const cells = (rowHeader: string) =>
    within(screen.getByRole("rowheader", { name: rowHeader }).closest("tr")!)
      .getAllByRole("cell")
      .map((cell) => cell.textContent);

  test("is a table of the group's files by key: set, empty or missing, never a value", async () => {
    const groups = [group("app", [fileRef(ENV), fileRef(EXAMPLE), fileRef(LOCAL), fileRef("/p/app/.env.gone")])];
    const page = renderPage({ files: FILES, groups, root: "/p" });
    await screen.findAllByDisplayValue("API_URL");
    await page.user.click(screen.getByRole("tab", { name: "Compare" }));

    const table = await screen.findByRole("table", { name: "Keys in the env files of app" });
    await within(table).findByText("Could not be read");
    expect(within(table).getAllByRole("columnheader").map((th) => th.textContent)).toEqual([
      "Key",
      ".env",
      ".env.example",
      ".env.local",
      ".env.goneCould not be read",
    ]);
    for (const th of within(table).getAllByRole("columnheader")) expect(th).toHaveAttribute("scope", "col");
    expect(within(table).getAllByRole("rowheader").map((th) => th.textContent)).toEqual([
      "api_key",
      "API_URL",
      "DEBUG",
      "LOCAL_ONLY",
      "SECRET",
    ]);
    expect(within(table).getByRole("rowheader", { name: "DEBUG" })).toHaveAttribute("scope", "row");
    expect(cells("API_URL")).toEqual(["set", "empty", "missing", ""]);
    expect(cells("DEBUG")).toEqual(["empty", "empty", "set", ""]);
    expect(cells("LOCAL_ONLY")).toEqual(["missing", "missing", "set", ""]);
    const missing = within(screen.getByRole("rowheader", { name: "SECRET" }).closest("tr")!).getAllByRole("cell")[0]!;
    expect(missing).toHaveClass("text-warning");
    expect(table.textContent).not.toMatch(/secret\.example|hunter2|true/);
  });

  test("the open file's column follows its unsaved edits", async () => {
    const page = await renderWithFile(FILES, "API_URL");
    await page.user.click(screen.getByRole("tab", { name: "Compare" }));
    await screen.findByRole("table");
    await waitFor(() => expect(cells("LOCAL_ONLY")).toEqual(["missing", "missing", "set"]));
    expect(cells("SECRET")).toEqual(["missing", "empty", "missing"]);
    await page.user.click(screen.getByRole("button", { name: "Add missing keys" }));
    expect(cells("SECRET")).toEqual(["empty", "empty", "missing"]);
  });
});

describe("missing keys judged on the environment", () => {
  // A Next.js project: .env.local and .env.production add to .env.
  const FILES = {
    [ENV]: "DATABASE_URL=postgres://localhost/app\nAPI_HOST=api.example.org\n",
    [EXAMPLE]: "DATABASE_URL=postgres://user:password@db/app\nAPI_HOST=\nSECRET=change-me\n",
    [LOCAL]: "API_HOST=localhost:8080\n",
    "/p/app/.env.production": "CDN_URL=https://cdn.example.org\n",
  };
  const cellOf = (rowHeader: string, column: number) =>
    within(screen.getByRole("rowheader", { name: rowHeader }).closest("tr")!).getAllByRole("cell")[column]!.textContent;

  test("an override file lacks only what no file loaded before it sets; Add missing keys adds only that, Compare says where the rest comes from", async () => {
    const page = renderPage({ files: FILES, root: "/p" });
    page.bridge.on("read_project_files", fakeProjectFiles("/p", { "/p/app": { "package.json": '{"dependencies":{"next":"15"}}' } }));
    await screen.findAllByDisplayValue("DATABASE_URL");
    // .env loads first in every mode: judged alone, as before.
    expect(await screen.findByText("Missing (1): SECRET")).toBeVisible();
    expect(await within(fileItem(".env.production")).findByText("1 missing")).toBeVisible();

    await page.user.click(fileItem(".env.local"));
    expect(await screen.findByText("Missing in this environment (1): SECRET")).toBeVisible();
    expect(within(fileItem(".env.local")).getByText("1 missing")).toBeVisible();
    await page.user.click(screen.getByRole("button", { name: "Add missing keys" }));
    // The example's placeholder for DATABASE_URL would hide the value .env gives it.
    expect(keys()).toEqual(["API_HOST", "SECRET"]);
    expect(screen.getByText("All keys match .env.example.")).toBeVisible();
    await waitFor(() => expect(within(fileItem(".env.local")).queryByText(/missing$/)).toBeNull());

    await page.user.click(screen.getByRole("tab", { name: "Compare" }));
    await screen.findByRole("table");
    // Columns: .env, .env.example, .env.local, .env.production.
    await waitFor(() => expect(cellOf("DATABASE_URL", 2)).toBe("from .env"));
    expect(cellOf("DATABASE_URL", 3)).toBe("from .env");
    expect(cellOf("SECRET", 0)).toBe("missing");
    expect(cellOf("SECRET", 3)).toBe("missing");
    // In production .env.local is loaded after .env.production.
    expect(cellOf("CDN_URL", 2)).toBe("from .env.production");
    expect(cellOf("CDN_URL", 0)).toBe("missing");
  });

  test("a project of one file judges .env.local alone, as before", async () => {
    const page = renderPage({ files: FILES, root: "/p" });
    page.bridge.on("read_project_files", fakeProjectFiles("/p", { "/p/app": {} }));
    await screen.findAllByDisplayValue("DATABASE_URL");
    await page.user.click(fileItem(".env.local"));
    expect(await screen.findByText("Missing (2): DATABASE_URL, SECRET")).toBeVisible();
    await page.user.click(screen.getByRole("button", { name: "Add missing keys" }));
    expect(keys()).toEqual(["API_HOST", "DATABASE_URL", "SECRET"]);
  });
});

describe("git leak guard", () => {
  const FILES = {
    [ENV]: "A=1\n",
    [EXAMPLE]: "A=\n",
    [LOCAL]: "A=2\n",
    "/p/app/.env.test": "A=3\n",
    "/p/app/.env.prod": "A=4\n",
  };
  const GIT = {
    [ENV]: { state: "tracked", backupIgnored: false },
    [EXAMPLE]: "tracked",
    [LOCAL]: "untracked",
    "/p/app/.env.test": "ignored",
  } as const;
  const badges = (fileName: string) =>
    within(fileItem(fileName))
      .queryAllByText(/git$/)
      .map((badge) => badge.textContent);

  test("one git_status call after the scan for all files; badges on the items that are not example files", async () => {
    const page = await renderWithFile(FILES, "A", { git: GIT });
    await waitFor(() => expect(badges(".env")).toEqual(["Tracked by git"]));
    expect(within(fileItem(".env")).getByText("Tracked by git")).toHaveClass("text-destructive");
    expect(badges(".env.local")).toEqual(["Not ignored by git"]);
    expect(within(fileItem(".env.local")).getByText("Not ignored by git")).toHaveClass("text-warning");
    expect(badges(".env.example")).toEqual([]);
    expect(badges(".env.test")).toEqual([]);
    expect(badges(".env.prod")).toEqual([]);
    expect(page.bridge.calls.filter((call) => call.cmd === "git_status")).toEqual([
      { cmd: "git_status", paths: Object.keys(FILES) },
    ]);
  });

  test("a tracked open file has a banner, an untracked one none", async () => {
    const page = await renderWithFile(FILES, "A", { git: GIT });
    const banner = "This file is tracked by git, so its values are in the repository history.";
    expect(await screen.findByText(banner)).toBeVisible();

    await page.user.click(fileItem(".env.local"));
    await waitFor(() => expect(screen.queryByText(banner)).toBeNull());
  });

  test("a failed git_status shows nothing at all", async () => {
    const page = renderPage({ files: FILES, root: "/p" });
    page.bridge.on("git_status", () => {
      throw { type: "PathNotAllowed" };
    });
    await screen.findAllByDisplayValue("A");
    await waitFor(() => expect(page.bridge.calls.some((call) => call.cmd === "git_status")).toBe(true));
    expect(screen.queryByText(/by git/)).toBeNull();
    expect(page.toasts.map((toast) => toast.kind)).toEqual(["success"]);
  });
});

describe("copies left by interrupted saves", () => {
  const statusTexts = () => screen.getAllByRole("status").map((element) => element.textContent);

  test("are counted over the open file; Remove them takes them away and says how many went", async () => {
    const page = await renderWithFile({ [ENV]: "A=1\n", [LOCAL]: "A=2\n" }, "A");
    expect(screen.queryByText(/left by an interrupted save/)).toBeNull();
    page.bridge.on("read_env_file", ({ path }) => ({ ...documentOf(fileRef(String(path)), "A=1\n"), leftoverTemps: 2 }));
    page.bridge.on("remove_leftover_temps", () => 2);
    await page.user.click(fileItem(".env.local"));
    await page.user.click(fileItem(".env"));
    expect(await screen.findByText("2 temporary files left by an interrupted save.")).toBeVisible();
    await page.user.click(screen.getByRole("button", { name: "Remove them" }));
    await waitFor(() => expect(screen.queryByText(/left by an interrupted save/)).toBeNull());
    expect(page.bridge.calls.at(-1)).toEqual({ cmd: "remove_leftover_temps", path: ENV });
    expect(statusTexts()).toContain("Removed 2 temporary files.");
  });

  test("a removal the file system refuses says why and leaves the notice", async () => {
    const page = await renderWithFile({ [ENV]: "A=1\n", [LOCAL]: "A=2\n" }, "A");
    page.bridge.on("read_env_file", ({ path }) => ({ ...documentOf(fileRef(String(path)), "A=1\n"), leftoverTemps: 1 }));
    page.bridge.on("remove_leftover_temps", () => {
      throw { type: "IoError", message: "Permission denied (os error 13)", reason: "permissionDenied" };
    });
    await page.user.click(fileItem(".env.local"));
    await page.user.click(fileItem(".env"));
    await page.user.click(await screen.findByRole("button", { name: "Remove them" }));
    await waitFor(() => expect(statusTexts()).toContain(`Tessary cannot write ${ENV}: permission denied.`));
    expect(screen.getByText("1 temporary file left by an interrupted save.")).toBeVisible();
  });
});
