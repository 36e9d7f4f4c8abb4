// Failures made by the file system itself, on the real app, and the sentence
// a person reads for each: a full tmpfs, a read-only bind mount, a folder
// removed after the scan, a file too large or not a file at all, and files
// an ordinary user may not read or write (the app then runs as nobody, since
// root ignores permission bits).
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, truncateSync } from "node:fs";
import { dirname, join } from "node:path";
import { describe, it } from "node:test";
import { writeTree } from "./lib/fixtures.mjs";
import { bindReadOnly, fillUp, mountTmpfs, unmount } from "./lib/mounts.mjs";
import { NOBODY, processUid, unprivileged } from "./lib/unprivileged.mjs";
import { useApp } from "./lib/use-app.mjs";
import { dismissToasts, retype, statusLine, toastDescription, waitForStatus } from "./views-steps.mjs";

// Each case is a project of one file, `<project>/.env` holding `<KEY>=1`.
// `prepare` runs before the file is written and the app started, `spoil`
// after the scan and, for a save, after the value was edited; `sentence` is
// what the page must say, given the file's path.
const AS_OWNER = [
  {
    name: "a save into a full file system: no space, and nothing left behind",
    project: "full",
    action: "save",
    backup: true,
    prepare: (dir, mounted) => mounted(dir, () => mountTmpfs(dir, 256 * 1024)),
    // No block stays free: the new content does not fit. The old content is
    // kept in the app's own data folder, so nothing of it lands here either.
    spoil: (dir) => assert.equal(fillUp(dir, 0), 0, "no block free"),
    sentence: (file) => `There is no space left to save ${file}. Free some space, then save again.`,
  },
  {
    name: "a save into a read-only bind mount",
    project: "readonly",
    action: "save",
    spoil: (dir, mounted) => mounted(dir, () => bindReadOnly(dir)),
    sentence: (file) => `${file} is on a read-only file system, so it cannot be changed.`,
  },
  {
    name: "a save after the file's folder was removed",
    project: "gone-save",
    action: "save",
    spoil: (dir) => rmSync(dir, { recursive: true }),
    sentence: (file) => `${file} no longer exists.`,
  },
  {
    name: "a read after the file's folder was removed",
    project: "gone-read",
    action: "read",
    spoil: (dir) => rmSync(dir, { recursive: true }),
    sentence: (file) => `${file} no longer exists.`,
  },
  {
    name: "a read of a file larger than the limit",
    project: "large",
    action: "read",
    spoil: (dir) => truncateSync(join(dir, ".env"), 64 * 1024 * 1024 + 1),
    sentence: (file) => `${file} is larger than 64 MiB, too large to open here.`,
  },
  {
    name: "a read of a name that became a folder",
    project: "notregular",
    action: "read",
    spoil: (dir) => {
      rmSync(join(dir, ".env"));
      mkdirSync(join(dir, ".env"));
    },
    sentence: (file) => `${file} is not a regular file.`,
  },
];

// Run by nobody, on project folders and files that stay root's: nobody may
// list and read them (0755, 0644) but not write into them, unless the case
// takes more away.
const AS_NOBODY = [
  {
    name: "a read of a file only root may read",
    project: "locked-read",
    action: "read",
    spoil: (dir) => chmodSync(join(dir, ".env"), 0o600),
    sentence: (file) => `Tessary cannot read ${file}: permission denied.`,
  },
  {
    // The file is readable; the new copy made beside it is what is refused.
    name: "a save into a folder only root may write",
    project: "locked-write",
    action: "save",
    sentence: (file) => `Tessary cannot write in the folder ${dirname(file)}: permission denied.`,
  },
];

const keyOf = (project) => project.toUpperCase().replaceAll("-", "_");

/** The toasts shown, as [title, description] pairs. */
function toasts(app) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll('[data-sonner-toast]')].map((toast) =>
       [toast.querySelector('[data-title]')?.textContent ?? '', toast.querySelector('[data-description]')?.textContent ?? '']);`,
  );
}

/** Clicks the project's button; a question about unsaved edits of the last case is answered Discard. */
async function openProject(app, project, done) {
  await (await app.find("treeitem", new RegExp(`^${project}\\s*1$`))).click();
  await app.waitFor(`project ${project} opened`, async () => {
    const [discard] = await app.query("button", "Discard");
    if (discard) {
      await discard.click();
      return false;
    }
    return done();
  });
}

// Saves keep the old content in the app's own data folder, never beside the file.
async function setBackup(app, on) {
  const toggle = await app.find("switch", "Keep history");
  if ((await toggle.getAttribute("aria-checked")) !== String(on)) await toggle.click();
  await app.waitFor(`history ${on ? "on" : "off"}`, async () => (await toggle.getAttribute("aria-checked")) === String(on));
}

/**
 * One app on one scanned folder with a project per case, each case run in
 * turn: the failure made, the gesture done, the sentence read. Mounts are
 * undone, and the folder removed, whatever happened.
 */
function failureTable(title, cases, { launchOptions = () => ({}), started = () => {} } = {}) {
  describe(title, () => {
    const mounts = [];
    // Runs `mount` and remembers `dir` for the unmount at the end.
    const mounted = (dir, mount) => {
      mount();
      mounts.push(dir);
    };
    // The projects are written one by one, each prepared (a mount, say)
    // before its file goes in.
    const { app, root } = useApp({
      tree: {},
      prefix: "tessary-failures-",
      setup: (root) => {
        chmodSync(root, 0o755);
        // A harmless project first: the one the app opens by itself at start.
        const projects = [{ project: "a-first" }, ...cases];
        for (const { project, prepare } of projects) {
          mkdirSync(dirOf(project));
          prepare?.(dirOf(project), mounted);
          writeTree(root, { [`${project}/.env`]: `${keyOf(project)}=1\n` });
          // Whatever the umask: every user may list the folders and read the files.
          chmodSync(dirOf(project), 0o755);
          chmodSync(fileOf(project), 0o644);
        }
      },
      launch: launchOptions,
      ready: async (app) => {
        await waitForStatus(app, "Loaded .env");
        await app.find("textbox", "Value of A_FIRST");
        started(app);
        for (const { project } of cases) await app.find("treeitem", new RegExp(`^${project}\\s*1$`));
      },
      // A mount left behind would take the files below it out of reach
      // of rmSync and keep the test's folder: undo every one first.
      teardown: () => {
        const failed = [];
        for (const dir of mounts.reverse()) {
          try {
            unmount(dir);
          } catch (error) {
            failed.push(error);
          }
        }
        if (failed.length > 0) throw new AggregateError(failed, "mounts left behind");
      },
    });
    const dirOf = (project) => join(root, project);
    const fileOf = (project) => join(root, project, ".env");

    for (const failure of cases) {
      it(`${failure.name}: "${failure.sentence("<path>")}"`, async () => {
        const { project } = failure;
        const dir = dirOf(project);
        const file = fileOf(project);
        const sentence = failure.sentence(file);
        await dismissToasts(app);
        if (failure.action === "read") {
          failure.spoil?.(dir, mounted);
          await openProject(app, project, async () => (await statusLine(app)) === sentence);
          // With nothing unsaved, the file that cannot be read is the open one:
          // it fills the editor with why, its path and "Try again", never an
          // empty table, under its own project's name.
          const shown = await app.driver.executeScript("return document.querySelector('main [role=alert]')?.textContent ?? '';");
          assert.ok(shown.includes(sentence) && shown.includes(file), `the editor says: ${shown}`);
          await app.find("button", "Try again");
          assert.equal((await app.query("tab", "Table")).length, 0);
          const heading = await app.driver.executeScript("return document.querySelector('main h2')?.textContent ?? '';");
          assert.equal(heading, project);
        } else {
          await setBackup(app, failure.backup === true);
          const value = `Value of ${keyOf(project)}`;
          await openProject(app, project, async () => (await app.query("textbox", value)).length > 0);
          await retype(await app.find("textbox", value), "2");
          failure.spoil?.(dir, mounted);
          await (await app.find("button", "Save")).click();
          assert.equal(await toastDescription(app, "Save failed"), sentence);
          await waitForStatus(app, sentence);
          // A file that is gone is said to be gone, not "changed on disk".
          assert.deepEqual(await app.queryText(/changed on disk/), []);
          // Nothing of the failed save is left on disk: the file as it was,
          // no backup, no half-written copy.
          if (existsSync(dir)) {
            assert.equal(readFileSync(file, "utf8"), `${keyOf(project)}=1\n`);
            assert.deepEqual(readdirSync(dir).filter((name) => name !== "filler"), [".env"]);
          }
        }
        for (const [toastTitle, text] of await toasts(app)) {
          assert.notEqual(text, toastTitle, `a toast repeats its title "${toastTitle}"`);
        }
      });
    }
  });
}

failureTable("failures of the file system, said to the user who owns the files", AS_OWNER);

failureTable("failures of permission, said to a user who is not root", AS_NOBODY, {
  launchOptions: unprivileged,
  // Else the permission bits would not count.
  started: (app) => assert.equal(processUid(app.appPid()), NOBODY.uid, "the app runs as nobody"),
});
