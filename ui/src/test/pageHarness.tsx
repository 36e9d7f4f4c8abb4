// Test harness for the views: the whole page over the fake bridge, with
// in-memory storage and recorded toasts, and small fixtures of projects.

import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach } from "vitest";
import { App } from "@/App";
import { i18n, type LanguageCode } from "@/lib/i18n";
import { LANGUAGE_KEY, LAST_ROOT_KEY, type KeyValueStorage } from "@/lib/storage";
import type { EnvFileRef, ProjectGroup, WriteOptions } from "@/lib/types";
import { AppStateProvider } from "@/state/AppStateProvider";
import { createFakeBridge, fakeGitStatus, installFakeBridge, type FakeBridge } from "@/test/fakeBridge";
import { joinLines } from "@/lib/lineModel";
import { documentOf, fileRef, hashOf } from "@/test/fixtures";
import { createRecordingNotify, type RecordedToast } from "@/test/recordingNotify";

// Tell React that updates in these tests are driven through act().
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// jsdom lacks the few element methods Radix's select calls.
const elementProto = Element.prototype as unknown as Record<string, unknown>;
elementProto.scrollIntoView ??= () => {};
elementProto.hasPointerCapture ??= () => false;
elementProto.releasePointerCapture ??= () => {};

export function memoryStorage(seed: Record<string, string> = {}): KeyValueStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(seed));
  return {
    data,
    getItem: (key) => data.get(key) ?? null,
    setItem: (key, value) => void data.set(key, value),
    removeItem: (key) => void data.delete(key),
  };
}

/** A project group named after its last folder, holding `files` in that order. */
export function group(name: string, files: EnvFileRef[]): ProjectGroup {
  return { id: `group:${name}`, name, rootPath: files[0]?.folderPath ?? `/p/${name}`, envFiles: files };
}

export type PageOptions = {
  /** Files on the fake disk: absolute path to text. */
  files?: Record<string, string>;
  /** Answer of scan_env_files; by default one group per folder of `files`. */
  groups?: ProjectGroup[];
  /** Seeded as the remembered folder, so the page scans it at start. */
  root?: string | null;
  /** Seeded as the stored language, which the start-up restore applies. */
  language?: LanguageCode;
  pickFolder?: string | null;
  /** git_status's answers by path; files not listed are in no repository. */
  git?: Parameters<typeof fakeGitStatus>[0];
  /** More entries of local storage, as a page of an earlier run left them. */
  stored?: Record<string, string>;
};

export type Page = {
  bridge: FakeBridge;
  storage: ReturnType<typeof memoryStorage>;
  toasts: RecordedToast[];
  files: Map<string, string>;
  user: ReturnType<typeof userEvent.setup>;
  writes: () => WriteMessage[];
};

type WriteMessage = { path: string; content: string; options: WriteOptions; expectedHash?: string };

function groupsOf(paths: string[]): ProjectGroup[] {
  const byFolder = new Map<string, EnvFileRef[]>();
  for (const path of paths) {
    const ref = fileRef(path, { size: 100 });
    byFolder.set(ref.folderPath, [...(byFolder.get(ref.folderPath) ?? []), ref]);
  }
  return [...byFolder].map(([folder, refs]) => group(folder.slice(folder.lastIndexOf("/") + 1), refs));
}

let uninstall: (() => void) | null = null;
afterEach(async () => {
  // Vitest runs without globals here, so Testing Library cannot clean up by itself.
  cleanup();
  uninstall?.();
  uninstall = null;
  // The language switch stores its choice in the web view's own storage.
  localStorage.clear();
  await i18n.changeLanguage("en");
});

/** Renders the page; with `root` set it restores that folder as at start-up. */
export function renderPage(options: PageOptions = {}): Page {
  const files = new Map(Object.entries(options.files ?? {}));
  const groups = options.groups ?? groupsOf([...files.keys()]);
  const { notify, toasts } = createRecordingNotify();
  const bridge = createFakeBridge({
    pickFolder: options.pickFolder ?? null,
    commands: {
      scan_env_files: () => ({ rootPath: "/p", groups }),
      read_env_file: ({ path }) => {
        const text = files.get(String(path));
        if (text === undefined) throw { type: "PathNotAllowed" };
        return documentOf(fileRef(String(path)), text);
      },
      read_env_files: ({ paths }) =>
        (paths as string[]).map((path) => {
          const text = files.get(path);
          if (text === undefined) return { path, error: { type: "PathNotAllowed" } };
          const document = documentOf(fileRef(path), text);
          return { path, file: document.file, text: joinLines(document.lines), contentHash: document.contentHash };
        }),
      // As the core: a file that is gone fails with ENOENT's IoError; with an
      // expected digest, one that holds other bytes is left alone and the
      // write fails with FileChanged.
      write_env_file: ({ path, content, expectedHash }) => {
        const current = files.get(String(path));
        if (current === undefined) throw { type: "IoError", message: "No such file or directory (os error 2)", reason: "notFound" };
        if (expectedHash !== undefined && hashOf(current) !== expectedHash) throw { type: "FileChanged" };
        files.set(String(path), String(content));
        return null;
      },
      cancel_scan: () => null,
      git_status: fakeGitStatus(options.git),
    },
  });
  uninstall = installFakeBridge(bridge);
  const storage = memoryStorage({
    ...(options.root ? { [LAST_ROOT_KEY]: options.root } : {}),
    ...(options.language ? { [LANGUAGE_KEY]: options.language } : {}),
    ...options.stored,
  });
  const user = userEvent.setup();
  render(
    <AppStateProvider storage={storage} notify={notify}>
      <App />
    </AppStateProvider>,
  );
  const writes = () =>
    bridge.calls
      .filter((call) => call.cmd === "write_env_file")
      .map((call) => call as unknown as WriteMessage);
  return { bridge, storage, toasts, files, user, writes };
}

/** Renders the page restoring folder "/p" and waits until `firstKey`'s row shows. */
export async function renderWithFile(
  files: Record<string, string>,
  firstKey: string,
  options: Pick<PageOptions, "language" | "git" | "groups" | "stored"> = {},
): Promise<Page> {
  const page = renderPage({ files, root: "/p", ...options });
  await screen.findAllByDisplayValue(firstKey);
  return page;
}

/**
 * The value fields of the table (English names), in row order: one-line
 * inputs (masked ones have no textbox role) and the text areas of values
 * over several lines.
 */
export function valueFields(): HTMLInputElement[] {
  return [...document.querySelectorAll<HTMLInputElement>('input[aria-label^="Value of "], textarea[aria-label^="Value of "]')];
}

/** The key fields of the table (English names), in row order. */
export function keyFields(): HTMLInputElement[] {
  return screen.queryAllByRole("textbox", { name: "Key" }) as HTMLInputElement[];
}

export { screen, within };
