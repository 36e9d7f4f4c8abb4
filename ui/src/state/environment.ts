// The page's knowledge of how each project loads its env files: the
// manifests read for its folder (and those above it), the convention the
// user chose in "Loaded by" (remembered per project, like "Read as"), and
// the mode the Environment tab shows. A slice of its own, handed its actions
// by the page's reducer.

import type { ManifestFolder } from "@/lib/client";
import { conventionById, isConventionId, modesOf, type Convention, type ConventionId } from "@/lib/environments/conventions";
import { detectConvention, type Detection } from "@/lib/environments/detect";
import { computeEnvironment, type ProjectEnvironment } from "@/lib/environments/environment";
import { filesLoadedBefore, missingInEnvironment, type MissingInEnvironment } from "@/lib/environments/missing";
import { expansionOf, type Expansion } from "@/lib/reading/expand/expand";
import { readLines, type FileReading, type LoaderId } from "@/lib/reading/reading";
import type { EnvFileRef, ProjectGroup } from "@/lib/types";
import type { KeyValueStorage } from "@/lib/storage";

export const LOADED_BY_KEY = "tessary:loadedBy";

export interface EnvironmentSlice {
  /** Each project folder's manifests, nearest first; null when they could not be read. */
  manifests: Record<string, ManifestFolder[] | null>;
  /** The convention the user chose per project folder. */
  loadedBy: Record<string, ConventionId>;
  /** The mode (or compose service) the Environment tab shows, per project folder. */
  mode: Record<string, string>;
}

export const initialEnvironment: EnvironmentSlice = { manifests: {}, loadedBy: {}, mode: {} };

export type EnvironmentAction =
  | { type: "manifestsRead"; folder: string; folders: ManifestFolder[] | null }
  | { type: "conventionChosen"; folder: string; convention: ConventionId }
  | { type: "conventionChoicesRestored"; choices: Record<string, ConventionId> }
  | { type: "modeChosen"; folder: string; mode: string };

export const ENVIRONMENT_ACTIONS: ReadonlySet<string> = new Set(["manifestsRead", "conventionChosen", "conventionChoicesRestored", "modeChosen"]);

export function environmentReducer(slice: EnvironmentSlice, action: EnvironmentAction): EnvironmentSlice {
  switch (action.type) {
    case "manifestsRead":
      return { ...slice, manifests: { ...slice.manifests, [action.folder]: action.folders } };
    case "conventionChosen":
      return { ...slice, loadedBy: { ...slice.loadedBy, [action.folder]: action.convention } };
    case "conventionChoicesRestored":
      return { ...slice, loadedBy: action.choices };
    case "modeChosen":
      return { ...slice, mode: { ...slice.mode, [action.folder]: action.mode } };
  }
}

/** The conventions the user chose, by project folder; what cannot be read counts as no choice. */
export function storedConventionChoices(storage: KeyValueStorage): Record<string, ConventionId> {
  try {
    const stored = JSON.parse(storage.getItem(LOADED_BY_KEY) ?? "{}") as unknown;
    if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return {};
    return Object.fromEntries(Object.entries(stored).filter(([, id]) => isConventionId(id))) as Record<string, ConventionId>;
  } catch {
    return {};
  }
}

// One detection per list of manifests read.
const detections = new WeakMap<ManifestFolder[], Detection>();

/** The convention the project's manifests name; null until they are read (or when they cannot be). */
export function detectionOf(slice: EnvironmentSlice, folder: string): Detection | null {
  const manifests = slice.manifests[folder];
  if (!manifests) return null;
  let detection = detections.get(manifests);
  if (!detection) detections.set(manifests, (detection = detectConvention(manifests, folder)));
  return detection;
}

/** The convention the project is loaded by: the user's choice, else the detected one, else one file. */
export function conventionOf(slice: EnvironmentSlice, folder: string): Convention {
  return conventionById(slice.loadedBy[folder] ?? detectionOf(slice, folder)?.convention ?? "one-file");
}

/** How the chosen loader expands the project's values: Node's only when its convention adds dotenv-expand. */
export function expansionOfProject(slice: EnvironmentSlice, folder: string, loader: LoaderId): Expansion {
  const { loading } = conventionOf(slice, folder);
  return expansionOf(loader, loading === "next" || loading === "vite" || loading === "cra");
}

/** The modes the Environment tab offers: the convention's, or Compose's services. */
export function modesOfProject(slice: EnvironmentSlice, group: ProjectGroup): string[] {
  const convention = conventionOf(slice, group.rootPath);
  if (convention.id === "compose") return (detectionOf(slice, group.rootPath)?.services ?? []).map((service) => service.name);
  return modesOf(convention, group.envFiles.map((file) => file.fileName));
}

/** The mode shown: the chosen one while the project offers it, else its first. */
export function modeOfProject(slice: EnvironmentSlice, group: ProjectGroup): string | null {
  const modes = modesOfProject(slice, group);
  const chosen = slice.mode[group.rootPath];
  return chosen !== undefined && modes.includes(chosen) ? chosen : (modes[0] ?? null);
}

/** The files the convention loads in `mode`, a later one winning (names relative to the project folder). */
export function loadOrderOf(slice: EnvironmentSlice, group: ProjectGroup, mode: string): string[] {
  const convention = conventionOf(slice, group.rootPath);
  if (convention.id === "compose") return detectionOf(slice, group.rootPath)?.services.find((service) => service.name === mode)?.envFiles ?? [];
  return convention.files(mode);
}

/**
 * The environment of `group` in `mode`: `linesOf` gives each env file's
 * lines by absolute path (null when not read). Files are read as the
 * convention's loader reads them, or as `loader` for one file and Compose.
 */
export function environmentOf(
  slice: EnvironmentSlice,
  group: ProjectGroup,
  mode: string,
  loader: LoaderId,
  linesOf: (path: string) => readonly string[] | null,
): ProjectEnvironment {
  const convention = conventionOf(slice, group.rootPath);
  const reader = convention.reader ?? loader;
  const readings = new Map<string, FileReading>();
  for (const file of group.envFiles) {
    const lines = linesOf(file.absolutePath);
    if (lines) readings.set(file.fileName, readLines(lines as string[], reader));
  }
  return computeEnvironment(convention, loadOrderOf(slice, group, mode), readings, reader);
}

/** A file's name as load orders name it: its path relative to the project folder. */
function nameInProject(group: ProjectGroup, file: EnvFileRef): string {
  const prefix = group.rootPath.endsWith("/") ? group.rootPath : `${group.rootPath}/`;
  return file.absolutePath.startsWith(prefix) ? file.absolutePath.slice(prefix.length) : file.absolutePath;
}

/**
 * Of `missing` (keys of its example that `file` lacks), those no file loaded
 * before it in a mode of the project sets (see lib/environments/missing.ts).
 * `keysOf` answers the keys an env file of the project sets, by absolute path.
 */
export function missingInProject(
  slice: EnvironmentSlice,
  group: ProjectGroup,
  file: EnvFileRef,
  missing: readonly string[],
  keysOf: (path: string) => ReadonlySet<string>,
): MissingInEnvironment {
  const orders = modesOfProject(slice, group).map((mode) => loadOrderOf(slice, group, mode));
  const byName = new Map(group.envFiles.map((ref) => [nameInProject(group, ref), ref.absolutePath]));
  return missingInEnvironment(missing, nameInProject(group, file), orders, (name) => {
    const path = byName.get(name);
    return path === undefined ? null : keysOf(path);
  });
}

/**
 * The env files of the project loaded before `file` in any of its modes (in
 * order of first appearance, a later one winning in its mode); empty when
 * `file` is judged alone.
 */
export function filesBeforeInProject(slice: EnvironmentSlice, group: ProjectGroup, file: EnvFileRef): EnvFileRef[] {
  const orders = modesOfProject(slice, group).map((mode) => loadOrderOf(slice, group, mode));
  return filesLoadedBefore(orders, nameInProject(group, file)).flatMap((name) => group.envFiles.filter((ref) => nameInProject(group, ref) === name));
}
