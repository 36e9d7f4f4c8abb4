import { describe, expect, test } from "vitest";
import { fireEvent } from "@testing-library/react";
import { renderPage, screen, within } from "@/test/pageHarness";

describe("keyboard shortcuts", () => {
  test("F1 lists the keys, and so does the settings dialog's button", async () => {
    const { user } = renderPage();
    fireEvent.keyDown(window, { key: "F1" });
    const dialog = await screen.findByRole("dialog", { name: "Keyboard shortcuts" });
    const everywhere = within(dialog).getByRole("table", { name: "Everywhere" });
    expect(within(everywhere).getByRole("row", { name: "Ctrl+S Save the open file" })).toBeInTheDocument();
    expect(within(everywhere).getByRole("row", { name: "Ctrl+Shift+Z or Ctrl+Y Redo the edit undone last" })).toBeInTheDocument();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();

    // A modified F1 is someone else's key.
    fireEvent.keyDown(window, { key: "F1", ctrlKey: true });
    expect(screen.queryByRole("dialog")).toBeNull();

    await user.click(screen.getByRole("button", { name: "Settings" }));
    await user.click(await screen.findByRole("button", { name: "Keyboard shortcuts" }));
    expect(await screen.findByRole("dialog", { name: "Keyboard shortcuts" })).toBeInTheDocument();
    expect(screen.queryByRole("dialog", { name: "Settings" })).toBeNull();
  });
});
