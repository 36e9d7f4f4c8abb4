// The page in a language other than English: the document's language
// attribute and the spoken names of controls that show no text of their own.
import { act } from "@testing-library/react";
import { toast } from "sonner";
import { describe, expect, test } from "vitest";
import { renderWithFile, screen, within } from "@/test/pageHarness";

describe("a page started in Japanese", () => {
  test("names its row fields, buttons, icon, dialog close and toasts in Japanese", async () => {
    const page = await renderWithFile({ "/p/a/.env": "DB_HOST=localhost\n" }, "DB_HOST", { language: "ja" });
    expect(document.documentElement.lang).toBe("ja");

    expect(screen.getByRole("textbox", { name: "キー" })).toHaveValue("DB_HOST");
    expect(screen.getByLabelText("DB_HOST の値")).toHaveAttribute("type", "password");
    expect(screen.getByRole("button", { name: "DB_HOST を削除" })).toHaveAttribute("title", "DB_HOST を削除");
    expect(screen.getByRole("img", { name: "tessary アイコン" })).toBeInTheDocument();
    expect(screen.getByRole("region", { name: /^通知 / })).toBeInTheDocument();
    // No English name is left anywhere on the page.
    const names = [...document.querySelectorAll("[aria-label], [title]")].flatMap((element) => [
      element.getAttribute("aria-label") ?? "",
      element.getAttribute("title") ?? "",
    ]);
    expect(names.filter((name) => /\b(Key|Value of|Remove|icon|Close|Notifications)\b/.test(name))).toEqual([]);

    act(() => void toast.message("x"));
    expect(await screen.findByRole("button", { name: "通知を閉じる" })).toBeInTheDocument();

    await page.user.click(screen.getByRole("button", { name: "設定" }));
    const dialog = within(await screen.findByRole("dialog"));
    expect(dialog.getByRole("button", { name: "閉じる" })).toHaveAttribute("title", "閉じる");
  });
});
