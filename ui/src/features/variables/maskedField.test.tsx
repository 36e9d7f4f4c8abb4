// A hidden value's field at rest shows the same eight dots whatever the value,
// its own dots (one per character) and lines not drawn; typing still edits it.
import { describe, expect, test } from "vitest";
import { renderWithFile, screen } from "@/test/pageHarness";

const ENV = `SHORT=a\nLONG=${"x".repeat(40)}\nEMPTY=\nCERT="one\ntwo\nthree"\n`;

const field = (key: string) => screen.getByLabelText(`Value of ${key}`) as HTMLInputElement | HTMLTextAreaElement;
const dotsOf = (key: string) => field(key).parentElement!.querySelector("[data-mask-dots]")?.textContent ?? null;

describe("a masked value field", () => {
  test("at rest: eight dots over a field that draws none of its own, one line high, for every length", async () => {
    await renderWithFile({ "/p/a/.env": ENV }, "SHORT");
    for (const key of ["SHORT", "LONG", "CERT"]) {
      expect(dotsOf(key), key).toBe("••••••••");
      expect(field(key), key).toHaveClass("text-transparent");
    }
    expect((field("CERT") as HTMLTextAreaElement).rows).toBe(1);
    // An empty value stays empty, as everywhere else.
    expect(dotsOf("EMPTY")).toBeNull();
  });

  test("with the focus it is edited as typed; leaving it puts the dots back; Show values shows the text", async () => {
    const { user } = await renderWithFile({ "/p/a/.env": ENV }, "SHORT");
    await user.click(field("SHORT"));
    expect(dotsOf("SHORT")).toBeNull();
    expect(field("SHORT")).not.toHaveClass("text-transparent");
    await user.type(field("SHORT"), "bc");
    expect(field("SHORT")).toHaveValue("abc");
    await user.click(field("CERT"));
    expect((field("CERT") as HTMLTextAreaElement).rows).toBe(3);
    expect(dotsOf("SHORT")).toBe("••••••••");
    expect(screen.getByRole("button", { name: "Save" })).toBeEnabled();

    await user.click(screen.getByRole("switch", { name: "Show values" }));
    expect(dotsOf("LONG")).toBeNull();
    expect(field("LONG")).toHaveAttribute("type", "text");
    expect(field("LONG")).not.toHaveClass("text-transparent");
  });
});
