import { act, render, screen, waitFor } from "@testing-library/react";
import { Profiler, StrictMode } from "react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { currentLanguage, i18n, translate } from "@/lib/i18n";
import { LANGUAGE_KEY, LAST_ROOT_KEY } from "@/lib/storage";
import {
  AppStateProvider,
  useHandlers,
  usePageDispatch,
  usePageSelector,
  useSettingsOpen,
} from "@/state/AppStateProvider";
import { statusLine } from "@/state/status";
import { createFakeBridge, deferred, installFakeBridge, type FakeBridge } from "@/test/fakeBridge";
import { documentOf, group } from "@/test/fixtures";
import { createRecordingNotify } from "@/test/recordingNotify";

let uninstall = () => {};
afterEach(() => {
  uninstall();
  localStorage.clear();
  void i18n.changeLanguage("en");
});

const project = group("/p/app", [".env"]);

function Probe() {
  const rootPath = usePageSelector((state) => state.rootPath);
  const statusMessage = usePageSelector((state) => state.statusMessage);
  const [settingsOpen, setSettingsOpen] = useSettingsOpen();
  const { clearSavedFolder } = useHandlers();
  return (
    <div>
      <p data-testid="root">{rootPath ?? "(none)"}</p>
      <p data-testid="status">{statusMessage ? statusLine(statusMessage, translate) : ""}</p>
      <p data-testid="settings">{String(settingsOpen)}</p>
      <button onClick={() => setSettingsOpen(true)}>open settings</button>
      <button onClick={() => clearSavedFolder()}>forget folder</button>
    </div>
  );
}

function start(bridge: FakeBridge) {
  uninstall = installFakeBridge(bridge);
  const { toasts, notify } = createRecordingNotify();
  render(
    <StrictMode>
      <AppStateProvider notify={notify}>
        <Probe />
      </AppStateProvider>
    </StrictMode>,
  );
  return toasts;
}

describe("start-up restore", () => {
  test("with nothing stored no command is sent", async () => {
    const bridge = createFakeBridge();
    start(bridge);
    await act(async () => {});
    expect(screen.getByTestId("root")).toHaveTextContent("(none)");
    expect(bridge.calls).toEqual([]);
  });

  test("a stored folder is shown at once and scanned once, without the pick toast", async () => {
    localStorage.setItem(LAST_ROOT_KEY, "/p");
    localStorage.setItem(LANGUAGE_KEY, "de");
    const scan = deferred();
    const bridge = createFakeBridge({
      commands: {
        scan_env_files: () => scan.promise,
        read_env_file: () => documentOf(project.envFiles[0]!, "A=1"),
      },
    });
    const toasts = start(bridge);
    expect(screen.getByTestId("root")).toHaveTextContent("/p");
    expect(screen.getByTestId("status")).toHaveTextContent("Suche nach .env-Dateien...");
    expect(currentLanguage()).toBe("de");
    await act(async () => scan.resolve({ rootPath: "/p", groups: [project] }));
    await waitFor(() => expect(screen.getByTestId("status")).toHaveTextContent(".env geladen"));
    // The file shown is asked for first; the background reading of every
    // file for the search comes after it.
    await vi.waitFor(() => expect(bridge.calls.map((call) => call.cmd)).toContain("read_env_files"));
    // The project's manifests (for "Read as") and the usage scan of its code are asked for in their own time.
    const asked = bridge.calls.map((call) => call.cmd).filter((cmd) => cmd !== "read_project_files" && cmd !== "find_usages");
    expect(asked).toEqual(["scan_env_files", "read_env_file", "git_status", "watch_files", "read_env_files"]);
    expect(toasts).toEqual([{ kind: "success", title: "Scan abgeschlossen", description: "1 Projekt gefunden." }]);
  });

  test("a stored folder that is gone ends in the scan failure", async () => {
    localStorage.setItem(LAST_ROOT_KEY, "/gone");
    const toasts = start(
      createFakeBridge({
        commands: {
          scan_env_files: () => {
            throw { type: "IoError", message: "No such file or directory (os error 2)", reason: "notFound" };
          },
        },
      }),
    );
    const sentence = "The folder /gone no longer exists. Choose another folder.";
    await waitFor(() => expect(screen.getByTestId("status")).toHaveTextContent(sentence));
    expect(screen.getByTestId("root")).toHaveTextContent("/gone");
    expect(toasts).toEqual([{ kind: "error", title: "Scan failed", description: sentence }]);
  });
});

test("forgetting the folder closes the settings dialog", async () => {
  localStorage.setItem(LAST_ROOT_KEY, "/p");
  start(createFakeBridge({ commands: { scan_env_files: () => ({ rootPath: "/p", groups: [] }) } }));
  await waitFor(() => expect(screen.getByTestId("status")).toHaveTextContent("Found 0 projects."));
  act(() => screen.getByRole("button", { name: "open settings" }).click());
  expect(screen.getByTestId("settings")).toHaveTextContent("true");
  await act(async () => screen.getByRole("button", { name: "forget folder" }).click());
  expect(screen.getByTestId("settings")).toHaveTextContent("false");
  expect(screen.getByTestId("root")).toHaveTextContent("(none)");
  expect(localStorage.getItem(LAST_ROOT_KEY)).toBeNull();
});

test("a view that selects one field is drawn again only when that field changes", () => {
  function SearchText() {
    return <p data-testid="search">{usePageSelector((state) => state.searchKey)}</p>;
  }
  function Controls() {
    const dispatch = usePageDispatch();
    const [, setSettingsOpen] = useSettingsOpen();
    return (
      <>
        <button onClick={() => dispatch({ type: "statusSaid", status: { text: "elsewhere" } })}>status</button>
        <button onClick={() => dispatch({ type: "searchKeyTyped", searchKey: "db" })}>search</button>
        <button onClick={() => setSettingsOpen(true)}>settings</button>
      </>
    );
  }
  let draws = 0;
  render(
    <AppStateProvider notify={createRecordingNotify().notify}>
      <Profiler id="search" onRender={() => void (draws += 1)}>
        <SearchText />
      </Profiler>
      <Controls />
    </AppStateProvider>,
  );
  expect(draws).toBe(1);
  act(() => screen.getByRole("button", { name: "status" }).click());
  act(() => screen.getByRole("button", { name: "settings" }).click());
  expect(draws).toBe(1);
  act(() => screen.getByRole("button", { name: "search" }).click());
  expect(draws).toBe(2);
  expect(screen.getByTestId("search")).toHaveTextContent("db");
});
