// File systems that refuse writes for real: a small tmpfs filled to the
// brim, a folder bound read-only onto itself. Mounting needs root (the tests
// run as root, CI too); a mount that fails throws, so a test can never pass
// without the failure it is about.
import { spawnSync } from "node:child_process";
import { statfsSync, writeFileSync } from "node:fs";
import { join } from "node:path";

function run(command, ...args) {
  const done = spawnSync(command, args, { encoding: "utf8", timeout: 15_000 });
  if (done.status !== 0) {
    throw new Error(`${command} ${args.join(" ")} failed: ${(done.stderr || done.error || done.status).toString().trim()}`);
  }
}

/** Mounts a tmpfs of `bytes` at the existing folder `dir`, open to every user. */
export function mountTmpfs(dir, bytes) {
  run("mount", "-t", "tmpfs", "-o", `size=${bytes},mode=0755`, "tessary-test", dir);
}

/** Binds `dir` onto itself and makes that mount read-only. */
export function bindReadOnly(dir) {
  run("mount", "--bind", dir, dir);
  try {
    run("mount", "-o", "remount,bind,ro", dir);
  } catch (error) {
    unmount(dir);
    throw error;
  }
}

/** Unmounts `dir`; lazily when something still holds it open. */
export function unmount(dir) {
  const done = spawnSync("umount", [dir], { encoding: "utf8", timeout: 15_000 });
  if (done.status !== 0) run("umount", "--lazy", dir);
}

/**
 * Fills the file system of `dir` with one file until `spare` blocks are
 * left; returns the blocks that are free then, for the caller to check.
 */
export function fillUp(dir, spare = 0) {
  const { bsize, bavail } = statfsSync(dir);
  const blocks = Number(bavail) - spare;
  if (blocks > 0) writeFileSync(join(dir, "filler"), Buffer.alloc(blocks * Number(bsize), 1));
  return Number(statfsSync(dir).bavail);
}
