// Lint of the page and its build scripts. `npm run lint` allows no warning,
// so a hook with a missing dependency fails the build like an error does.
import { readdirSync } from "node:fs";
import js from "@eslint/js";
import { defineConfig, globalIgnores } from "eslint/config";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// Each folder under src/features/ is one feature. A feature imports no other
// feature: the page composes them (src/App.tsx), handing each the parts of
// others it shows through slots; what several features need lives in lib/,
// state/ or components/. Within a feature, files import each other freely.
// Relative imports that climb out of a folder are refused too, so the rule
// cannot be walked around.
const features = readdirSync(new URL("src/features/", import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);
const featureBoundaries = features.map((feature) => ({
  files: [`src/features/${feature}/**/*.{ts,tsx}`],
  rules: {
    "no-restricted-imports": [
      "error",
      {
        patterns: [
          {
            group: ["@/features/*", "@/features/*/**", `!@/features/${feature}`, `!@/features/${feature}/**`],
            message: "A feature does not import another: the page composes them (src/App.tsx) through slots.",
          },
          {
            group: ["../*"],
            message: "Import through `@/` paths; a relative import must not climb out of its folder.",
          },
        ],
      },
    ],
  },
}));

export default defineConfig([
  globalIgnores(["dist", "dist-host", "node_modules"]),
  {
    files: ["**/*.{js,mjs,ts,tsx}"],
    extends: [js.configs.recommended, tseslint.configs.recommended],
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      // `const { dropped, ...kept } = record` is how a copy without a field is made.
      "@typescript-eslint/no-unused-vars": ["error", { ignoreRestSiblings: true }],
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    extends: [reactHooks.configs.flat["recommended-latest"]],
    languageOptions: { globals: globals.browser },
    rules: {
      // Only says where the React Compiler would leave a component alone; the
      // page is not built with that compiler.
      "react-hooks/incompatible-library": "off",
    },
  },
  ...featureBoundaries,
  {
    // lib/ is the page's pure logic, below the views: it never reaches up.
    files: ["src/lib/**/*.{ts,tsx}"],
    ignores: ["src/lib/**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        { patterns: [{ group: ["@/features/*", "@/state/*", "@/components/*"], message: "lib/ must not import views or state." }] },
      ],
    },
  },
  {
    // Build configuration and this file run in Node.
    files: ["*.{js,ts}"],
    languageOptions: { globals: globals.node },
  },
]);
