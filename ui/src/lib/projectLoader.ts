// Which loader a project's programs read its env files with: guessed from the
// project files in its folder, or as the user chose it for that folder (kept
// in local storage, one entry per folder).

import { isLoaderId, type LoaderId } from "@/lib/reading/reading";
import { READ_AS_KEY, type KeyValueStorage } from "@/lib/storage";
import type { ManifestFolder } from "@/lib/client";
import { relativeName } from "@/lib/environments/detect";

/** Project files that name a loader, in order of preference when a folder has several. */
export const PROJECT_FILES: readonly { file: string; loader: LoaderId }[] = [
  { file: "package.json", loader: "node" },
  { file: "pyproject.toml", loader: "python" },
  { file: "requirements.txt", loader: "python" },
  { file: "setup.py", loader: "python" },
  { file: "Pipfile", loader: "python" },
  { file: "go.mod", loader: "go" },
  { file: "compose.yaml", loader: "compose" },
  { file: "compose.yml", loader: "compose" },
  { file: "docker-compose.yml", loader: "compose" },
  { file: "docker-compose.yaml", loader: "compose" },
];

/** Node's reading is what most tools share, so it serves when nothing says otherwise. */
export const DEFAULT_LOADER: LoaderId = "node";

/** The loader the folder's project files point to, and the file that says so; null when none does. */
export function detectLoader(projectFiles: readonly string[] | undefined): { loader: LoaderId; file: string } | null {
  if (!projectFiles || projectFiles.length === 0) return null;
  return PROJECT_FILES.find((entry) => projectFiles.includes(entry.file)) ?? null;
}

/**
 * The loader the nearest folder's project files point to, the project's own
 * folder first and then each folder above it (as read_project_files answers
 * them), with the file that says so relative to the project folder
 * (`../../go.mod`); null when none does.
 */
export function detectLoaderInFolders(folders: readonly ManifestFolder[], project: string): { loader: LoaderId; file: string } | null {
  for (const folder of folders) {
    const found = detectLoader(folder.files.map((file) => file.name));
    if (found) return { loader: found.loader, file: relativeName(project, folder.path, found.file) };
  }
  return null;
}

/** The loaders the user chose, by project folder; what cannot be read counts as no choice. */
export function storedLoaderChoices(storage: KeyValueStorage): Record<string, LoaderId> {
  const text = storage.getItem(READ_AS_KEY);
  if (text === null) return {};
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return {};
  }
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return {};
  return Object.fromEntries(Object.entries(stored).filter(([, loader]) => isLoaderId(loader)));
}

export function storeLoaderChoices(storage: KeyValueStorage, choices: Record<string, LoaderId>): void {
  storage.setItem(READ_AS_KEY, JSON.stringify(choices));
}
