// How each project loads its env files: its manifests, read once per
// project folder, and the user's "Loaded by" and mode choices.

import type { ManifestFolder } from "@/lib/client";
import type { ConventionId } from "@/lib/environments/conventions";
import { LOADED_BY_KEY, storedConventionChoices } from "@/state/environment";
import type { HandlerContext } from "@/state/handlers/context";

/** Reads the manifests of `folder` and those above it, once; the first call also restores the remembered "Loaded by" choices. */
export async function loadProjectFiles(ctx: HandlerContext, folder: string): Promise<void> {
  const { environment } = ctx.getState();
  if (folder in environment.manifests) return;
  if (Object.keys(environment.manifests).length === 0) {
    ctx.dispatch({ type: "conventionChoicesRestored", choices: storedConventionChoices(ctx.storage) });
  }
  // Marked as asked at once, so that views drawn meanwhile do not ask again.
  ctx.dispatch({ type: "manifestsRead", folder, folders: [] });
  let folders: unknown;
  try {
    folders = (await ctx.client.readProjectFiles?.(folder)) ?? null;
  } catch {
    folders = null;
  }
  ctx.dispatch({ type: "manifestsRead", folder, folders: Array.isArray(folders) ? (folders as ManifestFolder[]) : null });
}

/** Loads a project's files as `convention` does from now on, and remembers the choice. */
export function chooseConvention(ctx: HandlerContext, folder: string, convention: ConventionId): void {
  ctx.dispatch({ type: "conventionChosen", folder, convention });
  ctx.storage.setItem(LOADED_BY_KEY, JSON.stringify(ctx.getState().environment.loadedBy));
}

/** Shows the environment of `mode` (or a compose service) for the project at `folder`. */
export function chooseMode(ctx: HandlerContext, folder: string, mode: string): void {
  ctx.dispatch({ type: "modeChosen", folder, mode });
}
