import { fileURLToPath, URL } from "node:url";
import { defineConfig } from "vite";

// The hosts' bridge scripts. The shell injects shell-page-world (into the
// page's world) and shell-bridge-world (into its isolated bridge world)
// whole; the development host serves devhost-preload ahead of the page's own
// scripts. Each is a self-contained IIFE in dist-host/ (embedded by the asset
// packer, not among the page's assets). One build per script, named by the mode:
//   vite build -c vite.host.config.ts --mode shell-page-world
const outRoot = process.env.TESSARY_UI_OUT;

export default defineConfig(({ mode }) => ({
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  publicDir: false,
  build: {
    outDir: outRoot ? `${outRoot}/host` : "dist-host",
    emptyOutDir: false,
    lib: {
      entry: fileURLToPath(new URL(`./src/host/${mode}.ts`, import.meta.url)),
      formats: ["iife"],
      name: "tessaryHost",
      fileName: () => `${mode}.js`,
    },
  },
}));
