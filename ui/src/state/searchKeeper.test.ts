import { describe, expect, test } from "vitest";
import { joinLines } from "@/lib/lineModel";
import { failedFiles } from "@/lib/search/search";
import type { EnvReadEntry, ProjectGroup } from "@/lib/types";
import { initialState } from "@/state/reducer";
import { createSearchKeeper, READ_BATCH } from "@/state/searchKeeper";
import { createPageStore } from "@/state/store";
import { deferred } from "@/test/fakeBridge";
import { documentOf, fileRef } from "@/test/fixtures";

const project = (name: string, count: number): ProjectGroup => ({
  id: name,
  name,
  rootPath: `/p/${name}`,
  envFiles: Array.from({ length: count }, (_, i) => fileRef(`/p/${name}/.env.${i}`)),
});

/** A disk whose files each set KEY to the text held for it; every call is recorded and held until `release`. */
function slowDisk(values: Map<string, string>) {
  const calls: { paths: string[]; answer: ReturnType<typeof deferred<EnvReadEntry[]>> }[] = [];
  const readEnvFiles = (paths: string[]) => {
    const answer = deferred<EnvReadEntry[]>();
    calls.push({ paths, answer });
    return answer.promise;
  };
  const entries = (paths: string[]): EnvReadEntry[] =>
    paths.map((path) => {
      const document = documentOf(fileRef(path), `KEY=${values.get(path) ?? ""}\n`);
      return { path, file: document.file, text: joinLines(document.lines), contentHash: document.contentHash };
    });
  return { calls, readEnvFiles, entries };
}

describe("the search keeper", () => {
  test("reads a scan's files in batches after the gesture's own reads, and says how far it is", async () => {
    const disk = slowDisk(new Map());
    const store = createPageStore({ ...initialState, groups: [project("a", READ_BATCH + 20), project("b", 30)] });
    const keeper = createSearchKeeper(disk);
    keeper.follow(store);
    // Nothing is asked in the turn of the scan itself.
    expect(disk.calls).toEqual([]);
    await new Promise((done) => setTimeout(done, 0));
    expect(disk.calls.map((call) => call.paths.length)).toEqual([READ_BATCH]);
    expect(keeper.progress()).toEqual({ pending: READ_BATCH + 50, total: READ_BATCH + 50 });

    disk.calls[0]!.answer.resolve(disk.entries(disk.calls[0]!.paths));
    await untilTrue(() => disk.calls.length === 2);
    expect(keeper.progress()).toEqual({ pending: 50, total: READ_BATCH + 50 });
    disk.calls[1]!.answer.resolve(disk.entries(disk.calls[1]!.paths));
    await keeper.idle();
    expect(disk.calls.map((call) => call.paths.length)).toEqual([READ_BATCH, 50]);
    expect(keeper.progress().pending).toBe(0);
  });

  test("an answer to a file asked for again since is dropped; the newer one counts", async () => {
    const values = new Map([["/p/a/.env.0", "old"]]);
    const disk = slowDisk(values);
    const store = createPageStore({ ...initialState, groups: [project("a", 1)] });
    const keeper = createSearchKeeper(disk);
    keeper.follow(store);
    await untilTrue(() => disk.calls.length === 1);
    const stale = disk.entries(["/p/a/.env.0"]);
    // An outside change is heard of while the first read is under way.
    values.set("/p/a/.env.0", "new");
    keeper.refresh(["/p/a/.env.0"]);
    disk.calls[0]!.answer.resolve(stale);
    await untilTrue(() => disk.calls.length === 2);
    expect(keeper.index.files.get("/p/a/.env.0")!.status).toBe("pending");
    disk.calls[1]!.answer.resolve(disk.entries(["/p/a/.env.0"]));
    await keeper.idle();
    expect(keeper.index.assignments("/p/a/.env.0").map((a) => a.value)).toEqual(["new"]);
  });

  test("a call that fails lists each of its files with why, and a rescan reads them again", async () => {
    const disk = slowDisk(new Map());
    const groups = [project("a", 2)];
    const store = createPageStore({ ...initialState, groups });
    const keeper = createSearchKeeper(disk);
    keeper.follow(store);
    await untilTrue(() => disk.calls.length === 1);
    disk.calls[0]!.answer.reject(new Error("bridge gone"));
    await keeper.idle();
    expect([...keeper.index.files.values()].map((file) => [file.status, file.error])).toEqual([
      ["failed", { type: "IoError", message: "bridge gone" }],
      ["failed", { type: "IoError", message: "bridge gone" }],
    ]);
    store.dispatch({ type: "rescanSuccess", groups: [project("a", 2)] });
    await untilTrue(() => disk.calls.length === 2);
    expect(disk.calls[1]!.paths).toEqual(groups[0]!.envFiles.map((file) => file.absolutePath));
  });

  test("files the host leaves for later are asked for first, alone after a call that read none, and one too large for any batch is listed as such", async () => {
    const disk = slowDisk(new Map());
    const store = createPageStore({ ...initialState, groups: [project("a", 4)] });
    const keeper = createSearchKeeper(disk);
    keeper.follow(store);
    const [f0, f1, f2, f3] = [0, 1, 2, 3].map((i) => `/p/a/.env.${i}`) as [string, string, string, string];
    const left = (path: string, notRead: "later" | "alone"): EnvReadEntry => ({
      path,
      error: { type: "IoError", message: "not read with the others" },
      notRead,
    });
    const answer = async (call: number, entries: EnvReadEntry[]) => {
      await untilTrue(() => disk.calls.length === call + 1);
      disk.calls[call]!.answer.resolve(entries);
    };

    await answer(0, [...disk.entries([f0]), left(f1, "later"), left(f2, "later"), left(f3, "later")]);
    expect(keeper.progress()).toEqual({ pending: 3, total: 4 });
    await answer(1, [left(f1, "later"), left(f2, "later"), left(f3, "later")]);
    await answer(2, disk.entries([f1]));
    await answer(3, [left(f2, "alone"), left(f3, "later")]);
    // Asked for alone and still left for later: listed as not read, not asked again.
    await answer(4, [left(f3, "later")]);
    await keeper.idle();

    expect(disk.calls.map((call) => call.paths)).toEqual([[f0, f1, f2, f3], [f1, f2, f3], [f1], [f2, f3], [f3]]);
    expect(failedFiles(keeper.index).map(({ file, notReadWithOthers }) => [file.absolutePath, notReadWithOthers])).toEqual([
      [f2, true],
      [f3, false],
    ]);
    expect(keeper.index.files.get(f1)!.status).toBe("read");
    expect(keeper.progress().pending).toBe(0);
  });
});

/** Waits (a task at a time) until `done` holds. */
async function untilTrue(done: () => boolean): Promise<void> {
  for (let i = 0; i < 100 && !done(); i++) await new Promise((next) => setTimeout(next, 0));
  expect(done()).toBe(true);
}
