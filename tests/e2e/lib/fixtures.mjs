// Folder trees of env files for the app to scan.
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

/** Writes `files` ({"relative/path": "text"}) under `root`; returns `root`. */
export function writeTree(root, files) {
  for (const [path, text] of Object.entries(files)) {
    const file = join(root, path);
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, text);
  }
  return root;
}

/** An env file body with `count` variables KEY_0001=value-1 ... */
export function envBody(count) {
  const lines = ["# generated for the end-to-end tests"];
  for (let i = 1; i <= count; i++) lines.push(`KEY_${String(i).padStart(4, "0")}=value-${i}`);
  return `${lines.join("\n")}\n`;
}
