import { describe, expect, test } from "vitest";
import { CommandError, type CommandClient } from "@/lib/client";
import { joinLines } from "@/lib/lineModel";
import { readText, valueMap } from "@/lib/reading/reading";
import { setValue } from "@/lib/reading/writeBack";
import type { AppError, ProjectGroup } from "@/lib/types";
import { createHandlers } from "@/state/handlers";
import { initialState, type PageState } from "@/state/reducer";
import { createSearchKeeper } from "@/state/searchKeeper";
import { isDirty } from "@/state/selectors";
import { createPageStore } from "@/state/store";
import { documentOf, group, hashOf } from "@/test/fixtures";
import { createRecordingNotify } from "@/test/recordingNotify";

type Write = { path: string; content: string; keepHistory?: boolean; expectedHash?: string };

/** A disk of `texts` behind the commands the handlers use, as the core answers them. */
function fakeDisk(texts: Record<string, string>) {
  const files = new Map(Object.entries(texts));
  const writes: Write[] = [];
  const groups = new Map<string, ProjectGroup>();
  const refOf = (path: string) => {
    for (const g of groups.values()) for (const f of g.envFiles) if (f.absolutePath === path) return f;
    throw new Error(`not listed: ${path}`);
  };
  const read = (path: string) => {
    const text = files.get(path);
    if (text === undefined) throw new CommandError("read_env_file", { type: "IoError", message: "No such file or directory (os error 2)", reason: "notFound" });
    return documentOf(refOf(path), text);
  };
  const client: CommandClient = {
    scanEnvFiles: async () => ({ rootPath: "/p", groups: [...groups.values()], skipped: [], skippedCount: 0 }),
    readEnvFile: async (path) => read(path),
    readEnvFiles: async (paths) =>
      paths.map((path) => {
        try {
          const document = read(path);
          return { path, file: document.file, text: joinLines(document.lines), contentHash: document.contentHash };
        } catch (failure) {
          return { path, error: (failure as CommandError).value as AppError };
        }
      }),
    writeEnvFile: async (path, content, options, expectedHash) => {
      writes.push({ path, content, keepHistory: options.keepHistory, expectedHash });
      if (expectedHash !== undefined && hashOf(files.get(path) ?? "") !== expectedHash) {
        throw new CommandError("write_env_file", { type: "FileChanged" });
      }
      files.set(path, content);
    },
    cancelScan: async () => {},
    gitStatus: async () => [],
    openFolderDialog: async () => null,
  };
  return { files, writes, groups, client };
}

const KEY = "API_KEY";
const texts = {
  "/p/web/.env": `${KEY}=old\nOTHER=1\n`,
  "/p/api/.env": `# the api\n${KEY}="old"\n`,
  "/p/jobs/.env": `${KEY}=older\n`,
};
const paths = Object.keys(texts);

/** The three projects scanned and indexed, and `state` on top (e.g. an open file). */
async function setup(state: (groups: ProjectGroup[]) => Partial<PageState> = () => ({})) {
  const disk = fakeDisk(texts);
  const groups = ["/p/web", "/p/api", "/p/jobs"].map((folder) => group(folder, [".env"]));
  for (const g of groups) disk.groups.set(g.id, g);
  const store = createPageStore({ ...initialState, rootPath: "/p", scanState: "done", groups, ...state(groups) });
  const { notify, toasts } = createRecordingNotify();
  const search = createSearchKeeper(disk.client);
  search.follow(store);
  await search.idle();
  const handlers = createHandlers({
    getState: store.current,
    dispatch: store.dispatch,
    client: disk.client,
    notify,
    storage: { getItem: () => null, setItem: () => {}, removeItem: () => {} },
    t: (key, values) => `${key}${values ? ` ${JSON.stringify(values)}` : ""}`,
    setSettingsOpen: () => {},
    setSearchOpen: () => {},
    search,
  });
  return { ...disk, store, handlers, toasts, search };
}

/** What Node's loader reads for `key` from `text`. */
const loaded = (text: string, key = KEY) => valueMap(readText(text, "node")).get(key);

describe("a save and the index", () => {
  test("a saved file is in the index as written, without the index reading it again", async () => {
    const { handlers, store, search, client } = await setup();
    const reads: string[] = [];
    const readMany = client.readEnvFiles!;
    client.readEnvFiles = async (asked) => {
      reads.push(...asked);
      return readMany(asked);
    };
    await handlers.openEnvFile(store.getState().groups[0]!.envFiles[0]!);
    handlers.applyRawText(`${KEY}=saved\nOTHER=1\n`);
    await handlers.saveFile();
    await search.idle();
    expect(search.index.assignments("/p/web/.env")[0]!.value).toBe("saved");
    expect(reads).toEqual([]);
  });
});

describe("changing a value everywhere", () => {
  test("the chosen files are written over the bytes the index read, history kept as set, the rest untouched", async () => {
    const { handlers, writes, files, store, search } = await setup(() => ({ keepHistory: false }));
    const value = "new secret #1";
    const result = await handlers.applyEverywhere({ kind: "value", key: KEY, value }, paths.slice(0, 2));

    expect(result).toEqual({ changed: 2, left: [] });
    expect(writes.map(({ path, keepHistory, expectedHash }) => ({ path, keepHistory, expectedHash }))).toEqual(
      paths.slice(0, 2).map((path) => ({ path, keepHistory: false, expectedHash: hashOf(texts[path as keyof typeof texts]) })),
    );
    // Quoted as the loader needs it, the rest of each file as it was.
    for (const path of paths.slice(0, 2)) expect(loaded(files.get(path)!)).toBe(value);
    expect(files.get("/p/web/.env")).toContain("OTHER=1\n");
    expect(files.get("/p/api/.env")).toMatch(/^# the api\n/);
    expect(files.get("/p/jobs/.env")).toBe(texts["/p/jobs/.env"]);
    expect(store.getState().statusMessage).toEqual({ key: "changedFiles", values: { count: 2 } });
    // The index holds what was written.
    expect(search.index.assignments("/p/web/.env")[0]!.value).toBe(value);
  });

  test("a file another program changed since the index read it is skipped and said, never written", async () => {
    const { handlers, writes, files } = await setup();
    const outside = `${KEY}=rotated elsewhere\n`;
    files.set("/p/api/.env", outside);
    const result = await handlers.applyEverywhere({ kind: "value", key: KEY, value: "new" }, paths);

    expect(result).toEqual({
      changed: 2,
      left: [{ path: "/p/api/.env", reason: { key: "changedSinceRead" } }],
    });
    expect(writes.map((write) => write.path)).toEqual(["/p/web/.env", "/p/jobs/.env"]);
    expect(files.get("/p/api/.env")).toBe(outside);
  });

  test("a change between the check and the write is refused by the write's hash and said", async () => {
    const { handlers, files, client } = await setup();
    const write = client.writeEnvFile;
    client.writeEnvFile = async (path, ...rest) => {
      if (path === "/p/jobs/.env") files.set(path, `${KEY}=raced\n`);
      return write(path, ...rest);
    };
    const result = await handlers.applyEverywhere({ kind: "value", key: KEY, value: "new" }, ["/p/jobs/.env"]);
    expect(result).toEqual({ changed: 0, left: [{ path: "/p/jobs/.env", reason: { key: "changedSinceRead" } }] });
    expect(files.get("/p/jobs/.env")).toBe(`${KEY}=raced\n`);
  });

  test("the open file's unsaved edits are kept: the change is made in the editor and not saved", async () => {
    const open = (groups: ProjectGroup[]): Partial<PageState> => {
      const file = groups[0]!.envFiles[0]!;
      const document = documentOf(file, texts["/p/web/.env"]);
      // An unsaved edit of another key.
      const edited = setValue(document.lines, "OTHER", "2", "node")!.lines;
      return {
        selectedGroupId: groups[0]!.id,
        selectedFile: file,
        document: { ...document, lines: edited },
        originalLines: document.lines,
        rawText: joinLines(edited),
        savedText: joinLines(document.lines),
      };
    };
    const { handlers, writes, files, store } = await setup(open);
    const result = await handlers.applyEverywhere({ kind: "value", key: KEY, value: "new" }, paths.slice(0, 2));

    expect(result).toEqual({ changed: 1, left: [{ path: "/p/web/.env", reason: { key: "changedInEditor" } }] });
    expect(writes.map((write) => write.path)).toEqual(["/p/api/.env"]);
    expect(files.get("/p/web/.env")).toBe(texts["/p/web/.env"]);
    const state = store.getState();
    expect(valueMap(readText(state.rawText, "node"))).toEqual(new Map([[KEY, "new"], ["OTHER", "2"]]));
    expect(isDirty(state)).toBe(true);
  });

  test("an open file without edits is written with the others and shows what was written, still clean", async () => {
    const open = (groups: ProjectGroup[]): Partial<PageState> => {
      const file = groups[0]!.envFiles[0]!;
      const document = documentOf(file, texts["/p/web/.env"]);
      const text = joinLines(document.lines);
      return { selectedGroupId: groups[0]!.id, selectedFile: file, document, originalLines: document.lines, rawText: text, savedText: text };
    };
    const { handlers, files, store } = await setup(open);
    await handlers.applyEverywhere({ kind: "value", key: KEY, value: "new" }, ["/p/web/.env"]);

    const state = store.getState();
    expect(loaded(files.get("/p/web/.env")!)).toBe("new");
    expect(state.rawText).toBe(files.get("/p/web/.env"));
    expect(state.document!.contentHash).toBe(hashOf(files.get("/p/web/.env")!));
    expect(isDirty(state)).toBe(false);
  });

  test("each file left alone says why: already that value, gone, changed since read", async () => {
    const { handlers, files, writes } = await setup();
    files.delete("/p/api/.env");
    files.set("/p/jobs/.env", "");
    const result = await handlers.applyEverywhere({ kind: "value", key: KEY, value: "old" }, paths);
    expect(result).toEqual({
      changed: 0,
      left: [
        { path: "/p/web/.env", reason: { key: "alreadyHoldsValue" } },
        { path: "/p/api/.env", reason: { key: "failedGone", values: { path: "/p/api/.env" } } },
        { path: "/p/jobs/.env", reason: { key: "changedSinceRead" } },
      ],
    });
    expect(writes).toEqual([]);
  });
});

describe("renaming a key everywhere", () => {
  test("a file that already sets the new key is refused, naming it; the others are renamed with their values", async () => {
    const { handlers, files } = await setup();
    const result = await handlers.applyEverywhere({ kind: "rename", key: KEY, newKey: "TOKEN" }, paths.slice(0, 2));
    expect(result).toEqual({ changed: 2, left: [] });
    expect(valueMap(readText(files.get("/p/api/.env")!, "node"))).toEqual(new Map([["TOKEN", "old"]]));

    const clash = await setup();
    clash.files.set("/p/web/.env", `${KEY}=old\nTOKEN=mine\n`);
    clash.search.refresh(["/p/web/.env"]);
    await clash.search.idle();
    const refused = await clash.handlers.applyEverywhere({ kind: "rename", key: KEY, newKey: "TOKEN" }, ["/p/web/.env"]);
    expect(refused).toEqual({ changed: 0, left: [{ path: "/p/web/.env", reason: { key: "alreadySetsKey", values: { key: "TOKEN" } } }] });
    expect(clash.files.get("/p/web/.env")).toBe(`${KEY}=old\nTOKEN=mine\n`);
  });

  test("a new key no loader reads, or the key itself, is refused before any file is read", async () => {
    const { handlers, writes } = await setup();
    await expect(handlers.applyEverywhere({ kind: "rename", key: KEY, newKey: "1BAD" }, paths)).resolves.toEqual({ refused: "invalidKey" });
    await expect(handlers.applyEverywhere({ kind: "rename", key: KEY, newKey: KEY }, paths)).resolves.toEqual({ refused: "sameKey" });
    expect(writes).toEqual([]);
  });
});
