// Which convention a project follows, from the nearest manifest that names
// one: the project's folder first, then each folder above it up to the
// scanned folder (a package of a monorepo takes its tools from the root's
// package.json). A manifest that cannot be parsed stops the search there:
// the project is then read as one file, and the page says why.

import { parse as parseYaml } from "yaml";
import type { ManifestFolder } from "@/lib/client";
import { CONVENTIONS, type ConventionId } from "@/lib/environments/conventions";

/** One environment of a compose project: a service and the env files it names, in order, relative to the project folder. */
export interface ComposeService {
  name: string;
  envFiles: string[];
}

export interface Detection {
  convention: ConventionId;
  /** The manifest that says so, relative to the project folder (`package.json`, `../../package.json`); null for "One file". */
  file: string | null;
  /** Compose's services that name env files. */
  services: ComposeService[];
  /** A manifest that could not be read or parsed, which made the project fall back to "One file". */
  unreadable: { file: string; reason: string } | null;
}

const COMPOSE_FILES = ["compose.yaml", "compose.yml", "docker-compose.yml", "docker-compose.yaml"];
const ONE_FILE: Detection = { convention: "one-file", file: null, services: [], unreadable: null };

/** `name` in `folder`, as seen from `project` (which lies in or below `folder`). */
export function relativeName(project: string, folder: string, name: string): string {
  const below = project.length > folder.length ? project.slice(folder.length + 1).split("/").filter(Boolean).length : 0;
  return "../".repeat(below) + name;
}

class Unreadable {
  constructor(readonly reason: string) {}
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch (error) {
    return new Unreadable(error instanceof Error ? error.message : String(error));
  }
}

function packagesOfJson(manifest: unknown, sections: readonly string[]): Set<string> {
  const names = new Set<string>();
  if (typeof manifest !== "object" || manifest === null) return names;
  for (const section of sections) {
    const listed = (manifest as Record<string, unknown>)[section];
    if (typeof listed === "object" && listed !== null) for (const name of Object.keys(listed)) names.add(name);
  }
  return names;
}

const GEM = /^\s*gem\s+["']([^"']+)["']/gm;

function gemsOf(text: string): Set<string> {
  return new Set([...text.matchAll(GEM)].map((match) => match[1]!));
}

/** The services of a compose file that name env files (paths relative to the project folder), or why it cannot be read. */
export function composeServices(text: string, project: string, folder: string): ComposeService[] | Unreadable {
  let document: unknown;
  try {
    document = parseYaml(text);
  } catch (error) {
    return new Unreadable(error instanceof Error ? error.message.split("\n")[0]! : String(error));
  }
  const services = (document as { services?: unknown } | null)?.services;
  if (typeof services !== "object" || services === null) return [];
  const found: ComposeService[] = [];
  for (const [name, service] of Object.entries(services as Record<string, unknown>)) {
    const listed = (service as { env_file?: unknown } | null)?.env_file;
    const entries = Array.isArray(listed) ? listed : listed === undefined || listed === null ? [] : [listed];
    const envFiles = entries
      .map((entry) => (typeof entry === "string" ? entry : (entry as { path?: unknown } | null)?.path))
      .filter((path): path is string => typeof path === "string")
      .map((path) => projectRelative(project, folder, path));
    if (envFiles.length > 0) found.push({ name, envFiles });
  }
  return found;
}

// A path a compose file in `folder` names, as seen from the project folder.
function projectRelative(project: string, folder: string, path: string): string {
  const absolute = normalize(path.startsWith("/") ? path : `${folder}/${path}`);
  if (absolute.startsWith(project + "/")) return absolute.slice(project.length + 1);
  return absolute;
}

function normalize(path: string): string {
  const parts: string[] = [];
  for (const part of path.split("/")) {
    if (part === "" || part === ".") continue;
    if (part === "..") parts.pop();
    else parts.push(part);
  }
  return "/" + parts.join("/");
}

/** The convention of the project at `project`, from its folders' manifests (nearest first, as read_project_files answers). */
export function detectConvention(folders: readonly ManifestFolder[], project: string): Detection {
  for (const folder of folders) {
    for (const file of folder.files) {
      const relative = relativeName(project, folder.path, file.name);
      const fail = (reason: string): Detection => ({ ...ONE_FILE, unreadable: { file: relative, reason } });
      const isCompose = COMPOSE_FILES.includes(file.name);
      const known = isCompose || file.name === "package.json" || file.name === "composer.json" || file.name === "Gemfile";
      if (!known) continue;
      if ("error" in file) return fail(errorText(file.error));
      let packages: Set<string> = new Set();
      if (file.name === "package.json" || file.name === "composer.json") {
        const manifest = parseJson(file.text);
        if (manifest instanceof Unreadable) return fail(manifest.reason);
        packages = packagesOfJson(manifest, file.name === "package.json" ? ["dependencies", "devDependencies"] : ["require", "require-dev"]);
      } else if (file.name === "Gemfile") {
        packages = gemsOf(file.text);
      } else {
        const services = composeServices(file.text, project, folder.path);
        if (services instanceof Unreadable) return fail(services.reason);
        if (services.length > 0) return { convention: "compose", file: relative, services, unreadable: null };
        continue;
      }
      const convention = CONVENTIONS.find(
        ({ detection }) => "packages" in detection && detection.manifest === file.name && detection.packages.some((name) => packages.has(name)),
      );
      if (convention) return { convention: convention.id, file: relative, services: [], unreadable: null };
    }
  }
  return ONE_FILE;
}

function errorText(error: unknown): string {
  const value = error as { message?: unknown; type?: unknown } | null;
  if (typeof value?.message === "string") return value.message;
  return typeof value?.type === "string" ? value.type : String(error);
}
