import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { expect, test } from "vitest";

// The dark palette is a fixed table of OKLCH values; a slip in one digit
// changes a colour everywhere, and nothing else would notice.
test("the dark tokens carry their exact values", () => {
  const css = readFileSync(resolve(process.cwd(), "src/index.css"), "utf8");
  const dark = css.match(/\n\.dark \{([^}]*)\}/)?.[1] ?? "";
  const tokens = Object.fromEntries([...dark.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2]]));
  expect(tokens).toMatchObject({
    "--background": "oklch(14.5% 0 0)",
    "--foreground": "oklch(98.5% 0 0)",
    "--card": "oklch(20.5% 0 0)",
    "--card-foreground": "oklch(98.5% 0 0)",
    "--popover": "oklch(20.5% 0 0)",
    "--popover-foreground": "oklch(98.5% 0 0)",
    "--primary": "oklch(92.2% 0 0)",
    "--primary-foreground": "oklch(20.5% 0 0)",
    "--secondary": "oklch(26.9% 0 0)",
    "--secondary-foreground": "oklch(98.5% 0 0)",
    "--muted": "oklch(26.9% 0 0)",
    "--muted-foreground": "oklch(70.8% 0 0)",
    "--accent": "oklch(26.9% 0 0)",
    "--accent-foreground": "oklch(98.5% 0 0)",
    "--destructive": "oklch(70.4% 0.191 22.216)",
    "--border": "oklch(100% 0 0 / 0.1)",
    "--input": "oklch(100% 0 0 / 0.15)",
    "--ring": "oklch(55.6% 0 0)",
  });
  expect(css).toMatch(/--radius: 0\.625rem;/);
});
