import { describe, expect, test } from "vitest";
import { renderPage, renderWithFile, screen, within } from "@/test/pageHarness";
import { LAST_ROOT_KEY, LANGUAGE_KEY } from "@/lib/storage";

async function openSettings(page: { user: { click: (el: Element) => Promise<void> } }) {
  await page.user.click(screen.getByRole("button", { name: "Settings" }));
  return within(await screen.findByRole("dialog"));
}

describe("settings dialog", () => {
  test("shows its sections and closes on Escape and on Close", async () => {
    const page = renderPage();
    let dialog = await openSettings(page);
    expect(dialog.getByRole("heading", { name: "Settings" })).toBeInTheDocument();
    expect(dialog.getByText("Customize how Tessary looks and behaves.")).toBeInTheDocument();
    expect(dialog.getByRole("combobox", { name: "Language" })).toHaveTextContent("English");
    expect(dialog.getByText("You can change language anytime.")).toBeInTheDocument();
    expect(dialog.getByText("Clear the remembered path and go back to the folder picker.")).toBeInTheDocument();
    await page.user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();

    dialog = await openSettings(page);
    await page.user.click(dialog.getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  test("choosing German by keyboard switches every text at once and keeps the dialog open", async () => {
    const page = renderPage();
    const dialog = await openSettings(page);
    expect(document.documentElement.lang).toBe("en");
    const select = dialog.getByRole("combobox", { name: "Language" });
    select.focus();
    await page.user.keyboard("{Enter}");
    const names = ["English", "Español", "Português (Brasil)", "日本語", "Deutsch"];
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual(names);
    // Typeahead moves to the first option starting with the letters; Enter chooses it.
    await page.user.keyboard("de{Enter}");
    expect(localStorage.getItem(LANGUAGE_KEY)).toBe("de");
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(dialog.getByRole("heading", { name: "Einstellungen" })).toBeInTheDocument();
    expect(dialog.getByRole("combobox", { name: "Sprache" })).toHaveTextContent("Deutsch");
    expect(dialog.getByRole("button", { name: "Schließen" })).toHaveAttribute("title", "Schließen");
    expect(document.documentElement.lang).toBe("de");

    await page.user.click(dialog.getByRole("combobox", { name: "Sprache" }));
    // Each language keeps its own name, so a reader finds theirs in any language.
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual(names);
    expect(screen.getAllByRole("option").map((option) => option.getAttribute("lang"))).toEqual(["en", "es", "pt-BR", "ja", "de"]);
    // Escape closes the list without a change.
    await page.user.keyboard("{ArrowUp}{Escape}");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(localStorage.getItem(LANGUAGE_KEY)).toBe("de");
  });

  test("its switches and the card's switches show and change the same fields", async () => {
    const page = await renderWithFile({ "/p/a/.env": "A=1\n" }, "A");
    const cardShow = screen.getByRole("switch", { name: "Show values" });
    await page.user.click(cardShow);
    const dialog = await openSettings(page);
    const show = dialog.getByRole("switch", { name: "Show values" });
    const history = dialog.getByRole("switch", { name: "Keep history" });
    expect(show).toBeChecked();
    expect(history).toBeChecked();
    await page.user.click(show);
    await page.user.click(history);
    await page.user.keyboard("{Escape}");
    expect(screen.getByRole("switch", { name: "Show values" })).not.toBeChecked();
    expect(screen.getByRole("switch", { name: "Keep history" })).not.toBeChecked();
    expect(screen.getByLabelText("Value of A")).toHaveAttribute("type", "password");
  });

  test("Forget saved folder returns to the empty state and keeps the preferences", async () => {
    const page = await renderWithFile({ "/p/a/.env": "A=1\n" }, "A");
    await page.user.click(screen.getByRole("switch", { name: "Keep history" }));
    const dialog = await openSettings(page);
    await page.user.click(dialog.getByRole("button", { name: "Forget saved folder" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByText("Choose a folder to find and edit your .env files.")).toBeInTheDocument();
    expect(page.storage.getItem(LAST_ROOT_KEY)).toBeNull();
    const again = await openSettings(page);
    expect(again.getByRole("switch", { name: "Keep history" })).not.toBeChecked();
  });
});
