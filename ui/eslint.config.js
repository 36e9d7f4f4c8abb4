// Lint of the page and its build scripts. `npm run lint` allows no warning,
// so a hook with a missing dependency fails the build like an error does.
import js from "@eslint/js";
import { defineConfig, globalIgnores } from "eslint/config";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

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
  {
    // Build configuration and this file run in Node.
    files: ["*.{js,ts}"],
    languageOptions: { globals: globals.node },
  },
]);
