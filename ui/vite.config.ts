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
    environment: "jsdom",
    globals: false,
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // The suite shares two cores with the C++ tests under CTest; component
    // tests that drive dialogs by keyboard need headroom on a loaded machine.
    testTimeout: 30_000,
  },
});
