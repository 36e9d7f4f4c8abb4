// The app that the tests of one `describe` share: launched once before them,
// on a fresh temporary tree, and closed after them, its folders removed.
//
//   describe("editing", () => {
//     const { app, root } = useApp({
//       tree: { "api/.env": "PORT=8080\n" },
//       ready: (app) => waitForStatus(app, "Loaded .env"),
//     });
//     it("...", async () => { await app.find("button", "Save"); });
//   });

import { randomBytes } from "node:crypto";
import { mkdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before } from "node:test";
import { App } from "./app.mjs";
import { writeTree } from "./fixtures.mjs";

/**
 * Registers the `before` and `after` hooks of the calling `describe`, and
 * returns `{ app, root }`: the app (started by `before`) and the path of its
 * temporary tree, both usable as they are in the tests.
 *
 * Options, each optional:
 * - `tree`: files ({"relative/path": "text"}) written into a fresh root;
 *   without it there is no root. `prefix` names that folder.
 * - `restore`: remember the root as the last folder and restart, so the app
 *   opens it by itself, as a person finds it after picking the folder once
 *   (the default when there is a tree; `false` leaves the folder to the tests).
 * - `storage`: more local storage seeded before that restart, such as
 *   {"tessary:language": "de"}; given alone, it restarts the app too.
 * - `launch`: the options of `launchApp` (`env`, `binary`, `args`, ...), or a
 *   function returning them, called in `before` when making them has effects
 *   (see `unprivileged()`); their `cleanup`, if any, runs after the close.
 * - `setup(root)`: before the launch, once the tree is written.
 * - `ready(app, root)`: after the launch, until the first state the tests
 *   start from is shown.
 * - `teardown(root)`: after the app is closed, before the root is removed
 *   (a mount still on it would keep it); when it throws, the root stays.
 */
export function useApp({ tree, prefix = "tessary-e2e-", restore = tree !== undefined, storage, launch, setup, ready, teardown } = {}) {
  const app = new App();
  // Named now, so the tests hold it as a plain string; made in `before`,
  // like everything else the suite leaves on disk.
  const root = tree === undefined ? undefined : join(tmpdir(), `${prefix}${randomBytes(6).toString("hex")}`);
  let options;

  before(async () => {
    if (root !== undefined) {
      mkdirSync(root, { mode: 0o700 }); // never a folder that is there already
      writeTree(root, tree);
    }
    await setup?.(root);
    options = (typeof launch === "function" ? await launch() : launch) ?? {};
    await app.configure(options).start();
    const seeded = { ...storage, ...(restore ? { "tessary:lastRoot": root } : {}) };
    if (Object.keys(seeded).length > 0) {
      await app.setStorage(seeded);
      await app.restart();
    }
    await ready?.(app, root);
  });

  after(async () => {
    try {
      await app.close();
      options?.cleanup?.();
    } finally {
      await teardown?.(root);
      if (root !== undefined) rmSync(root, { recursive: true, force: true });
    }
  });

  return { app, root };
}
