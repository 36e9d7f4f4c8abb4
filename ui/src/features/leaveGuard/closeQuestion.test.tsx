import { describe, expect, test } from "vitest";
import { fireEvent, waitFor } from "@testing-library/react";
import { de } from "@/lib/locales/de";
import { renderWithFile, screen } from "@/test/pageHarness";

const FILES = { "/p/a/.env": "DB_HOST=localhost\n" };

describe("the host's own question when the window closes", () => {
  test("gets the page's texts about the open file, in the page's language, once there are edits", async () => {
    const page = await renderWithFile(FILES, "DB_HOST", { language: "de" });
    expect(page.bridge.closeQuestions).toEqual([]);
    fireEvent.change(screen.getByLabelText("Wert von DB_HOST"), { target: { value: "db" } });
    await waitFor(() => expect(page.bridge.closeQuestions).toHaveLength(1));
    expect(page.bridge.closeQuestions[0]).toEqual({
      title: de.discardTitle,
      detail: de.discardDescription.replace("{{file}}", ".env"),
      discard: de.discard,
      cancel: de.cancel,
    });
  });
});
