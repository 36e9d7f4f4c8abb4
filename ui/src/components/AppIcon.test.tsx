import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { render, screen } from "@testing-library/react";
import { I18nextProvider } from "react-i18next";
import { expect, test } from "vitest";
import { AppIcon } from "@/components/AppIcon";
import { i18n } from "@/lib/i18n";

test("the icon is an image named for assistive technology, at the requested size", () => {
  render(
    <I18nextProvider i18n={i18n}>
      <AppIcon size={44} />
    </I18nextProvider>,
  );
  const icon = screen.getByRole("img", { name: "tessary icon" });
  expect(icon).toHaveAttribute("width", "44");
  expect(icon).toHaveAttribute("height", "44");
  expect(icon.querySelector("linearGradient")).toHaveAttribute("id", "tessary-bg");
  expect(icon.querySelector("rect")).toHaveAttribute("fill", "url(#tessary-bg)");
});

// The packaging icon is rendered from icons/icon.svg: it must stay the same drawing.
test("icons/icon.svg draws the same shapes", () => {
  const shapes = (root: Element) =>
    [...root.querySelectorAll("linearGradient, stop, rect, circle")].map((element) => {
      const attributes = [...element.attributes]
        .map((attribute) => `${attribute.name}=${attribute.value}`)
        .sort();
      return `${element.tagName.toLowerCase()} ${attributes.join(" ")}`;
    });
  const { container } = render(<AppIcon />);
  const file = readFileSync(resolve(process.cwd(), "../icons/icon.svg"), "utf8");
  const svg = new DOMParser().parseFromString(file, "image/svg+xml").documentElement;
  expect(svg.getAttribute("viewBox")).toBe("0 0 256 256");
  expect(shapes(svg)).toEqual(shapes(container.querySelector("svg")!));
});
