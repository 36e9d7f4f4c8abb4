// Where each project's code reads its variables: asked of the core in the
// background after every scan and rescan (find_usages, one project at a
// time), and held here for the views. Changes to code between scans are not
// watched: the answer of the last scan stands until the next.

import type { CommandClient } from "@/lib/client";
import type { ProjectGroup } from "@/lib/types";
import type { UsagePlace, UsageReport } from "@/lib/usages/types";
import type { PageState } from "@/state/reducer";
import { createListeners, type PageStore } from "@/state/store";

/** A project's usages: being looked for, found (places per variable name), or not found out (the scan failed). */
export type ProjectUsages =
  | { status: "pending" }
  | { status: "done"; places: ReadonlyMap<string, readonly UsagePlace[]>; rootPath: string }
  | { status: "failed" };

export interface UsageKeeper {
  /** The usages of the project folder `rootPath`; pending until its answer comes. */
  get(rootPath: string): ProjectUsages;
  /** Raised at every change: what views subscribe to. */
  version(): number;
  subscribe(listener: () => void): () => void;
  /** Follows the store's scans for as long as it lives; returns the function that stops it. */
  follow(store: PageStore): () => void;
  /** Opens a file of the last answer (its absolute path) in the desktop's application for it. */
  open(path: string): Promise<void>;
  /** Settles once no usage scan is under way (for tests). */
  idle(): Promise<void>;
}

const PENDING: ProjectUsages = { status: "pending" };
const FAILED: ProjectUsages = { status: "failed" };

function placesOf(report: UsageReport): ProjectUsages {
  return { status: "done", rootPath: report.rootPath, places: new Map(report.variables.map((v) => [v.name, v.places])) };
}

export function createUsageKeeper(client: Pick<CommandClient, "findUsages" | "openUsageFile">): UsageKeeper {
  const { notify, subscribe } = createListeners();
  let version = 0;
  let usages = new Map<string, ProjectUsages>();
  // Each scan's round of usage scans; an answer of an earlier round is dropped.
  let round = 0;
  let running: Promise<void> = Promise.resolve();

  const changed = () => {
    version++;
    notify();
  };

  async function scanAll(groups: readonly ProjectGroup[], mine: number): Promise<void> {
    const find = client.findUsages;
    if (!find) return;
    for (const group of groups) {
      if (mine !== round) return;
      let answer: ProjectUsages;
      try {
        const report = await find(group.rootPath);
        if (!report || !Array.isArray(report.variables)) throw new Error("Malformed usage answer");
        answer = placesOf(report);
      } catch {
        // Cancelled by a newer scan (its round takes over), or the folder
        // could not be walked: the rows say nothing rather than something wrong.
        answer = FAILED;
      }
      if (mine !== round) return;
      usages.set(group.rootPath, answer);
      changed();
    }
  }

  return {
    get: (rootPath) => usages.get(rootPath) ?? PENDING,
    version: () => version,
    subscribe,
    follow(store) {
      let groups: ProjectGroup[] | null = null;
      let scanState: PageState["scanState"] | null = null;
      const sync = () => {
        const state = store.getState();
        // Every scan that ends (a rescan may find the same projects, whose
        // code may have changed meanwhile), and any other change of the projects.
        const scanEnded = state.scanState === "done" && scanState !== "done";
        scanState = state.scanState;
        if (state.groups === groups && !scanEnded) return;
        groups = state.groups;
        const mine = ++round;
        const current = groups;
        // The last answers stay shown until this round's replace them; those
        // of projects the scan no longer lists go.
        usages = new Map([...usages].filter(([rootPath]) => current.some((group) => group.rootPath === rootPath)));
        changed();
        // After the scan's own reads: the file shown first is what the user waits for.
        running = running.then(() => new Promise((started) => setTimeout(started, 0))).then(() => scanAll(current, mine));
      };
      sync();
      return store.subscribe(sync);
    },
    open: async (path) => {
      if (!client.openUsageFile) throw new Error("No host to open files");
      await client.openUsageFile(path);
    },
    idle: () => running,
  };
}
