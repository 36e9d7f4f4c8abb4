// The Environment tab on the page: a Next.js project (its package.json one
// folder up) loaded in development and production, values masked until
// shown, a row's file opened with its key focused; and "Reads as" under a
// table row whose value holds a reference.

import { describe, expect, test } from "vitest";
import { waitFor } from "@testing-library/react";
import { fakeProjectFiles } from "@/test/fakeBridge";
import { renderPage, screen, within } from "@/test/pageHarness";

const FILES = {
  "/p/a/.env": "API_HOST=api.example.org\nAPI_URL=https://${API_HOST}/v1\nSHARED=base\n",
  "/p/a/.env.local": "API_HOST=localhost:8080\n",
  "/p/a/.env.development": "SHARED=dev\n",
  "/p/a/.env.production": "SHARED=prod\n",
};

async function renderNextProject() {
  const page = renderPage({ files: FILES, root: "/p" });
  page.bridge.on("read_project_files", fakeProjectFiles("/p", { "/p": { "package.json": '{"devDependencies":{"next":"15"}}' } }));
  await screen.findAllByDisplayValue("API_HOST");
  return page;
}

function rows(): string[][] {
  return screen.getAllByTestId("environment-row").map((row) => [...row.children].map((cell) => cell.textContent ?? ""));
}

describe("the Environment tab", () => {
  test("shows what Next.js loads per mode, masked until values are shown, and opens a row's file at its key", async () => {
    const { user } = await renderNextProject();
    await user.click(screen.getByRole("tab", { name: "Environment" }));
    expect(await screen.findByText("Next.js loads, last wins: .env, .env.development, .env.local")).toBeInTheDocument();
    // Said beside "Read as" too, whose default comes from the same file.
    expect(screen.getAllByText("Detected from ../package.json")).toHaveLength(2);
    expect(screen.getByText("Variables already set where the program starts win over these files.")).toBeInTheDocument();
    expect(rows()).toEqual([
      ["API_HOST", "••••••••", "from .env.local line 1overrides .env ••••••••"],
      ["API_URL", "••••••••", "from .env line 2"],
      ["SHARED", "••••••••", "from .env.development line 1overrides .env ••••••••"],
    ]);

    await user.click(screen.getByRole("switch", { name: "Show values" }));
    // Next.js expands .env after .env.local, so API_URL sees the local host.
    expect(rows().map((row) => row.slice(0, 2))).toEqual([
      ["API_HOST", "localhost:8080"],
      ["API_URL", "https://localhost:8080/v1"],
      ["SHARED", "dev"],
    ]);

    await user.click(screen.getByRole("combobox", { name: "Mode" }));
    await user.click(await screen.findByRole("option", { name: "production" }));
    expect(await screen.findByText("Next.js loads, last wins: .env, .env.production, .env.local")).toBeInTheDocument();
    expect(rows().map((row) => row.slice(0, 2))).toContainEqual(["SHARED", "prod"]);

    await user.click(within(screen.getAllByTestId("environment-row")[0]!).getByRole("button", { name: "from .env.local" }));
    // .env.local opens in the Table tab with API_HOST's row focused.
    await waitFor(() => expect(screen.getByLabelText("Value of API_HOST")).toHaveFocus());
    expect(screen.getByLabelText("Value of API_HOST")).toHaveValue("localhost:8080");
    expect(screen.getByRole("tab", { name: "Table" })).toHaveAttribute("aria-selected", "true");
  });

  test("Reads as: the file's own expansion under its row, masked while values are hidden", async () => {
    const { user } = await renderNextProject();
    expect(await screen.findByText("Reads as ••••••••")).toBeInTheDocument();
    await user.click(screen.getByRole("switch", { name: "Show values" }));
    expect(await screen.findByText("Reads as https://api.example.org/v1")).toBeInTheDocument();
  });
});
