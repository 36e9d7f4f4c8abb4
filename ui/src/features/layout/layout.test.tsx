import { describe, expect, test } from "vitest";
import { act, fireEvent, waitFor } from "@testing-library/react";
import { deferred } from "@/test/fakeBridge";
import { group, renderPage, screen, within } from "@/test/pageHarness";
import { fileRef } from "@/test/fixtures";
import { formatModifiedAt } from "@/lib/fileFormat";
import { i18n } from "@/lib/i18n";

const FILES = {
  "/p/api/.env": "API_URL=http://x\nTOKEN=secret\n",
  "/p/api/.env.local": "LOCAL=1\n",
  "/p/web/.env": "WEB_PORT=3000\n",
};

describe("empty state", () => {
  test("offers the folder picker and settings, and sends no command", () => {
    const { bridge } = renderPage();
    expect(screen.getByRole("heading", { level: 1, name: "Tessary" })).toBeInTheDocument();
    expect(screen.getByText("Choose a folder to find and edit your .env files.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Choose folder" })).toBeVisible();
    expect(screen.getByRole("button", { name: "Settings" })).toBeInTheDocument();
    expect(screen.getByRole("img", { name: "tessary icon" })).toHaveAttribute("width", "44");
    expect(bridge.calls).toEqual([]);
  });

  test("picking a folder shows the projects, selects the first and opens its first file", async () => {
    const { user, toasts } = renderPage({ files: FILES, pickFolder: "/home/me/p" });
    await user.click(screen.getByRole("button", { name: "Choose folder" }));

    expect(await screen.findByDisplayValue("API_URL")).toBeInTheDocument();
    expect(screen.getByText("/home/me/p")).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 2, name: "api" })).toBeInTheDocument();
    expect(screen.getByRole("status", { name: "" })).toHaveTextContent("Loaded .env");
    const sidebar = screen.getByRole("complementary", { name: "Projects" });
    expect(within(sidebar).getByText("2", { selector: "span.rounded-full" })).toBeInTheDocument();
    expect(within(sidebar).getByRole("treeitem", { name: /^api/ })).toHaveAttribute("aria-current", "true");
    expect(within(sidebar).getByRole("treeitem", { name: /^web/ })).not.toHaveAttribute("aria-current");
    const files = screen.getByRole("tree", { name: "Projects" });
    expect(within(files).getByRole("treeitem", { name: /\.env\.local/ })).not.toHaveAttribute("aria-current");
    expect(within(files).getByRole("treeitem", { selected: true })).toHaveAccessibleName(/^\.env\d/);
    expect(toasts.map((toast) => toast.title)).toEqual(["Folder selected", "Scan complete"]);
  });

  test("the picker opens at the folder scanned now; from the first screen at its default place", async () => {
    const page = renderPage({ files: FILES, pickFolder: "/p" });
    await page.user.click(screen.getByRole("button", { name: "Choose folder" }));
    await screen.findByDisplayValue("API_URL");
    await page.user.click(screen.getByRole("button", { name: "Select folder" }));
    await waitFor(() => expect(page.bridge.pickFolderStarts).toEqual([undefined, "/p"]));
  });
});

describe("navigation", () => {
  test("a project item opens its first file; an env file item opens that file", async () => {
    const { user } = renderPage({ files: FILES, root: "/p" });
    await screen.findByDisplayValue("API_URL");

    await user.click(screen.getByRole("treeitem", { name: /^web/ }));
    expect(await screen.findByDisplayValue("WEB_PORT")).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 2, name: "web" })).toBeInTheDocument();

    await user.click(screen.getByRole("treeitem", { name: /^api/ }));
    await screen.findByDisplayValue("API_URL");
    await user.click(screen.getByRole("treeitem", { name: /\.env\.local/ }));
    expect(await screen.findByDisplayValue("LOCAL")).toBeInTheDocument();
    expect(screen.getByRole("treeitem", { name: /\.env\.local/ })).toHaveAttribute("aria-current", "true");
  });

  test("the tree takes one Tab stop; arrows move, Right and Left open and close a project, Enter opens", async () => {
    const { user } = renderPage({ files: FILES, root: "/p" });
    await screen.findByDisplayValue("API_URL");
    const tree = within(screen.getByRole("tree", { name: "Projects" }));
    const item = (name: RegExp) => tree.getByRole("treeitem", { name });
    // The open file holds the tree's Tab stop.
    expect(tree.getAllByRole("treeitem").filter((el) => el.tabIndex === 0)).toEqual([item(/^\.env\d/)]);
    item(/^\.env\d/).focus();

    await user.keyboard("{ArrowUp}");
    expect(item(/^api/)).toHaveFocus();
    await user.keyboard("{ArrowLeft}");
    expect(item(/^api/)).toHaveAttribute("aria-expanded", "false");
    expect(tree.queryByRole("treeitem", { name: /\.env\.local/ })).toBeNull();
    await user.keyboard("{ArrowDown}");
    expect(item(/^web/)).toHaveFocus();
    expect(item(/^web/)).toHaveAttribute("aria-expanded", "false");
    await user.keyboard("{ArrowRight}");
    expect(item(/^web/)).toHaveAttribute("aria-expanded", "true");
    await user.keyboard("{ArrowRight}");
    expect(item(/^\.env\d/)).toHaveFocus();
    await user.keyboard("{Enter}");
    expect(await screen.findByDisplayValue("WEB_PORT")).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 2, name: "web" })).toBeInTheDocument();
    await user.keyboard("{ArrowLeft}");
    expect(item(/^web/)).toHaveFocus();
    await user.keyboard("{Home}");
    expect(item(/^api/)).toHaveFocus();
    await user.keyboard("{Enter}");
    expect(await screen.findByDisplayValue("API_URL")).toBeInTheDocument();
    expect(item(/^api/)).toHaveAttribute("aria-expanded", "true");
  });

  test("while scanning: Cancel scan replaces the folder button and the badge shows", async () => {
    const scan = deferred();
    const page = renderPage({ files: FILES, root: "/p", pickFolder: "/p" });
    // The restore ran with the default answer; scan again through the picker.
    await screen.findByDisplayValue("API_URL");
    page.bridge.on("scan_env_files", () => scan.promise);
    await page.user.click(screen.getByRole("button", { name: "Select folder" }));
    expect(screen.queryByRole("button", { name: "Select folder" })).toBeNull();
    const sidebar = screen.getByRole("complementary", { name: "Projects" });
    expect(within(sidebar).getByText("Scanning...")).toBeInTheDocument();
    // The previous result stays usable while the scan runs.
    expect(screen.getByDisplayValue("API_URL")).toBeInTheDocument();

    await page.user.click(screen.getByRole("button", { name: "Cancel scan" }));
    expect(page.bridge.calls.at(-1)).toEqual({ cmd: "cancel_scan" });
    expect(await screen.findByRole("button", { name: "Select folder" })).toBeInTheDocument();
    expect(screen.getByText("Scan canceled.")).toBeInTheDocument();
    // The stopped scan's own failure arrives last and is applied too.
    await act(async () => scan.reject({ type: "ScanCanceled" }));
    expect(screen.getByRole("status")).toHaveTextContent("Scan canceled.");
  });

  test("a scan that finds nothing: no group selected, zero count, Save and Revert disabled", async () => {
    const { bridge } = renderPage({ groups: [], root: "/p" });
    expect(await screen.findByText("No group selected")).toBeInTheDocument();
    expect(screen.getByText("Found 0 projects.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Revert" })).toBeDisabled();
    expect(screen.getByRole("tab", { name: "Table" })).toBeInTheDocument();
    // The save shortcut writes nothing while no file is open.
    fireEvent.keyDown(window, { key: "s", ctrlKey: true });
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(bridge.calls.map((call) => call.cmd)).toEqual(["scan_env_files"]);
  });

  test("file items show size and time as the language writes them, the status line too, also after a switch", async () => {
    const modifiedAt = new Date(2024, 2, 5, 14, 7).getTime();
    const files = [312, 1536, 2_500_000].map((size, i) => fileRef(`/p/a/.env${".x".repeat(i)}`, { size, modifiedAt }));
    renderPage({ groups: [group("a", files)], files: { "/p/a/.env": "A=1" }, root: "/p" });
    await screen.findByDisplayValue("A");
    const list = screen.getByRole("tree", { name: "Projects" });
    const shown = (pattern: RegExp) => within(list).getAllByText(pattern).map((el) => el.textContent!.replace(/\s/g, " "));
    expect(shown(/B$/)).toEqual(["312 B", "1.5 kB", "2.5 MB"]);
    expect(shown(/2024/)).toEqual(Array(3).fill("Mar 5, 2024, 2:07 PM"));
    expect(screen.getByRole("status", { name: "" })).toHaveTextContent("Loaded .env");

    await act(async () => i18n.changeLanguage("de"));
    expect(shown(/B$/)).toEqual(["312 B", "1,5 kB", "2,5 MB"]);
    expect(shown(/2024/)).toEqual(Array(3).fill("05.03.2024, 14:07"));
    expect(screen.getByRole("status", { name: "" })).toHaveTextContent(".env geladen");
  });
});

test("every control of the main layout is reachable with Tab, in reading order", async () => {
  const { user } = renderPage({ files: FILES, root: "/p" });
  await screen.findByDisplayValue("API_URL");
  const reached: string[] = [];
  for (let i = 0; i < 30; i += 1) {
    await user.tab();
    const el = document.activeElement as HTMLElement;
    if (el === document.body) break;
    const label = el.id ? document.querySelector(`label[for="${el.id}"]`)?.textContent : null;
    const role = el.getAttribute("role");
    reached.push(el.getAttribute("aria-label") ?? label ?? (role === "tabpanel" ? "(panel)" : el.textContent ?? ""));
  }
  expect(reached).toEqual([
    "Search all files",
    "Rescan",
    "Select folder",
    "Settings",
    ".env100 B" + formatModifiedAt(0, "en"),
    "Node (dotenv)",
    "Show values",
    "Keep history",
    "History",
    "Revert",
    "Table",
    "(panel)",
    "Search by key",
    "Add variable",
    "Key",
    "Value of API_URL",
    "Remove API_URL",
    "Key",
    "Value of TOKEN",
    "Remove TOKEN",
  ]);
});
