// How the common conventions load a project's env files: which project file
// says a project follows one, the files each loads for a mode (in the order
// in which a later file wins), which modes there are, and how references
// are expanded. One table, checked in conventions.test.ts against the
// loaders that npm has (Next.js's @next/env, Vite's loadEnv, dotenv-flow,
// dotenv-expand); Symfony's and Rails's rows follow their documentation.

import type { LoaderId } from "@/lib/reading/types";

export type ConventionId = "next" | "vite" | "create-react-app" | "dotenv-flow" | "symfony" | "rails" | "compose" | "one-file";

/** What says a project follows a convention: a package in a manifest, or a compose file's services. */
export type Detection =
  | { manifest: "package.json"; packages: readonly string[] }
  | { manifest: "composer.json"; packages: readonly string[] }
  | { manifest: "Gemfile"; packages: readonly string[] }
  | { manifest: "compose" }
  | { manifest: null };

/**
 * How the files' references are expanded and which file wins:
 * - "next": highest priority first, each file expanded by Next.js's copy of
 *   dotenv-expand against what the files before it set; the first value wins.
 * - "cra": the same order, each file expanded by dotenv-expand.
 * - "vite": all files merged (a later file wins), then expanded once.
 * - "none": merged, a later file wins, nothing expanded.
 * - "line-by-line": file after file, a later one winning, each value
 *   expanded by the reading loader against what is set above it (in its file
 *   and the files before).
 * - "first-line-by-line": highest priority first, the first value wins, each
 *   value expanded against what is set above it and by the files before.
 */
export type Loading = "next" | "cra" | "vite" | "none" | "line-by-line" | "first-line-by-line";

export interface Convention {
  id: ConventionId;
  /** The name the page shows (a product's name is not translated). */
  label: string;
  detection: Detection;
  /** The loader whose reading of a line the convention shares; null: the one the project is read as. */
  reader: LoaderId | null;
  loading: Loading;
  /** The modes there always are; null for Compose (its services are its modes). */
  modes: readonly string[] | null;
  /** Whether a file `.env.<mode>` of the project adds a mode. */
  openModes: boolean;
  /** The files loaded in `mode`, in the order in which a later file wins. */
  files(mode: string): string[];
}

const DEV_PROD_TEST = ["development", "production", "test"] as const;

/** `.env`, `.env.<mode>`, `.env.local` (not in test), `.env.<mode>.local`. */
function modeThenLocal(mode: string): string[] {
  return [".env", `.env.${mode}`, ...(mode === "test" ? [] : [".env.local"]), `.env.${mode}.local`];
}

/** `.env`, `.env.local` (not in test), `.env.<mode>`, `.env.<mode>.local`. */
function localThenMode(mode: string, localInTest: boolean): string[] {
  return [".env", ...(mode === "test" && !localInTest ? [] : [".env.local"]), `.env.${mode}`, `.env.${mode}.local`];
}

export const CONVENTIONS: readonly Convention[] = [
  {
    id: "next",
    label: "Next.js",
    detection: { manifest: "package.json", packages: ["next"] },
    reader: "node",
    loading: "next",
    modes: DEV_PROD_TEST,
    openModes: false,
    files: modeThenLocal,
  },
  {
    id: "vite",
    label: "Vite",
    detection: { manifest: "package.json", packages: ["vite"] },
    reader: "node",
    loading: "vite",
    modes: DEV_PROD_TEST,
    openModes: true,
    files: (mode) => localThenMode(mode, true),
  },
  {
    id: "create-react-app",
    label: "Create React App",
    detection: { manifest: "package.json", packages: ["react-scripts"] },
    reader: "node",
    loading: "cra",
    modes: DEV_PROD_TEST,
    openModes: false,
    files: modeThenLocal,
  },
  {
    id: "dotenv-flow",
    label: "dotenv-flow",
    detection: { manifest: "package.json", packages: ["dotenv-flow"] },
    reader: "node",
    loading: "none",
    modes: DEV_PROD_TEST,
    openModes: true,
    files: (mode) => [".env.defaults", ...localThenMode(mode, false)],
  },
  {
    id: "symfony",
    label: "Symfony",
    detection: { manifest: "composer.json", packages: ["symfony/dotenv"] },
    reader: "shell",
    loading: "line-by-line",
    modes: ["dev", "prod", "test"],
    openModes: true,
    files: (mode) => localThenMode(mode, false),
  },
  {
    id: "rails",
    label: "Rails",
    detection: { manifest: "Gemfile", packages: ["dotenv-rails", "dotenv"] },
    reader: "node",
    loading: "first-line-by-line",
    modes: DEV_PROD_TEST,
    openModes: true,
    files: modeThenLocal,
  },
  {
    id: "compose",
    label: "Docker Compose",
    detection: { manifest: "compose" },
    reader: "compose",
    loading: "line-by-line",
    modes: null,
    openModes: false,
    // A service's env_file list; see environment.ts.
    files: () => [],
  },
  {
    id: "one-file",
    label: "One file",
    detection: { manifest: null },
    reader: null,
    loading: "line-by-line",
    modes: ["development", "production", "test"],
    openModes: false,
    files: () => [".env"],
  },
];

export function conventionById(id: ConventionId): Convention {
  return CONVENTIONS.find((convention) => convention.id === id)!;
}

export function isConventionId(value: unknown): value is ConventionId {
  return CONVENTIONS.some((convention) => convention.id === value);
}

// Names of `.env.<name>` files that are no mode: the local overrides, and
// files kept as examples or copies.
const NOT_MODES = new Set(["local", "example", "sample", "template", "dist", "defaults", "backup", "bak", "orig", "old"]);

/** The modes a convention offers for a project whose env files are `fileNames` (not for Compose). */
export function modesOf(convention: Convention, fileNames: readonly string[]): string[] {
  const modes = [...(convention.modes ?? [])];
  if (!convention.openModes) return modes;
  for (const name of fileNames) {
    const match = /^\.env\.([^.]+)$/.exec(name);
    if (match && !NOT_MODES.has(match[1]!.toLowerCase()) && !modes.includes(match[1]!)) modes.push(match[1]!);
  }
  return modes;
}
