import { fileURLToPath, URL } from "node:url";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vitest/config";

// The build writes where TESSARY_UI_OUT says (CMake points it into its own
// build tree, so two build folders never share one output); "dist" otherwise.
const outRoot = process.env.TESSARY_UI_OUT;

// Scripts and one style sheet with content hashes under /assets/: the entry
// script, and a chunk of its own for each part the page loads on first use
// (the raw editor). The native hosts embed every file of /assets/. Styles stay
// one sheet: the lazy parts bring none of their own (the editor injects its
// styles from script).
/** Logic tests that still need a DOM: storage, the bridge's window, the editor's view. */
const domTests = [
  "src/features/editor/raw/decorations.test.ts",
  "src/lib/client.test.ts",
  "src/lib/i18n.test.ts",
  "src/state/handlers/handlers.test.ts",
  "src/state/session.test.ts",
  "src/state/watching.test.ts",
];

export default defineConfig({
  plugins: [react(), tailwindcss()],
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  build: {
    outDir: outRoot ? `${outRoot}/page` : "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    cssCodeSplit: false,
    // No preload hints: a lazy chunk is fetched when it is needed, not at start.
    modulePreload: false,
    assetsInlineLimit: 0,
  },
  test: {
    globals: false,
    setupFiles: ["./src/test/setup.ts"],
    // The suite shares two cores with the C++ tests under CTest; component
    // tests that drive dialogs by keyboard need headroom on a loaded machine.
    testTimeout: 30_000,
    // Setting up jsdom for a test file costs about as much as the tests of a
    // logic file take: only the files that draw or use the page's globals
    // get it.
    projects: [
      {
        extends: true,
        test: { name: "logic", environment: "node", include: ["src/**/*.test.ts"], exclude: domTests },
      },
      {
        extends: true,
        test: { name: "dom", environment: "jsdom", include: ["src/**/*.test.tsx", ...domTests] },
      },
    ],
  },
});
