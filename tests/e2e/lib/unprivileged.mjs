// The app run as an ordinary user (nobody) rather than root, so that
// permission bits count: root reads and writes whatever it likes.
//
// WebKitWebDriver starts the binary named in the capabilities, as root; that
// binary is a small wrapper that drops to nobody with setpriv and execs the
// app (same process, so the driver still ends it). The user gets a home and
// XDG folders it may write, and a copy of the X server's cookie.
//
//   const { app } = useApp({ tree, launch: unprivileged });
//   processUid(app.appPid());   // 65534

import { spawnSync } from "node:child_process";
import { chmodSync, chownSync, copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { BINARY, tempDir } from "./app.mjs";

function idOf(flag, name) {
  const found = spawnSync("id", [flag, name], { encoding: "utf8" });
  const id = Number.parseInt(found.stdout, 10);
  if (found.status !== 0 || Number.isNaN(id)) throw new Error(`no user "${name}" on this machine: ${found.stderr}`);
  return id;
}

/** The user the app runs as: nobody, with its own group. */
export const NOBODY = { uid: idOf("-u", "nobody"), gid: idOf("-g", "nobody") };

const DROP = ["setpriv", `--reuid=${NOBODY.uid}`, `--regid=${NOBODY.gid}`, "--clear-groups", "--inh-caps=-all"];

/** Gives `path` to nobody. */
export function giveToNobody(path) {
  chownSync(path, NOBODY.uid, NOBODY.gid);
}

/** Runs `command` as nobody; its exit status and output. */
export function runAsNobody(command, ...args) {
  return spawnSync(DROP[0], [...DROP.slice(1), "--", command, ...args], { encoding: "utf8", timeout: 15_000 });
}

/** The real user id of process `pid`. */
export function processUid(pid) {
  const line = readFileSync(`/proc/${pid}/status`, "utf8")
    .split("\n")
    .find((entry) => entry.startsWith("Uid:"));
  return Number.parseInt(line.split(/\s+/)[1], 10);
}

/**
 * Launch options for `launchApp` (or `useApp`'s `launch`) that run the app as
 * nobody. Throws at once when nobody cannot run the binary at all (a build
 * folder under a private home, say), so the cause is plain.
 */
export function unprivileged() {
  const version = runAsNobody(BINARY, "--version");
  if (version.status !== 0) {
    throw new Error(`nobody cannot run ${BINARY}: ${version.stderr || version.error || version.status}`);
  }
  // The wrapper stays root's: nobody must not be able to change what root runs.
  const wrapperDir = tempDir("tessary-drop-");
  const wrapper = join(wrapperDir, "tessary-as-nobody");
  const quoted = (text) => `'${text.replaceAll("'", "'\\''")}'`;
  writeFileSync(wrapper, `#!/bin/sh\nexec ${[...DROP, "--", BINARY].map(quoted).join(" ")} "$@"\n`);
  chmodSync(wrapper, 0o755);

  const dataHome = tempDir("tessary-nobody-");
  const home = join(dataHome, "home");
  for (const dir of ["", "home", "data", "cache", "config"]) {
    mkdirSync(join(dataHome, dir), { recursive: true });
    giveToNobody(join(dataHome, dir));
  }
  const env = { HOME: home };
  // xvfb-run keeps its cookie in a folder only root may enter.
  if (process.env.XAUTHORITY) {
    const cookie = join(dataHome, "Xauthority");
    copyFileSync(process.env.XAUTHORITY, cookie);
    giveToNobody(cookie);
    env.XAUTHORITY = cookie;
  }
  return {
    binary: wrapper,
    dataHome,
    env,
    /** Removes the wrapper; the app's close removes dataHome. */
    cleanup: () => rmSync(wrapperDir, { recursive: true, force: true }),
  };
}
