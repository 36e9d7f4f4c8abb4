// The conventions' table and their loading against the loaders themselves:
// a Next.js-style project read by @next/env's loadEnvConfig, Vite's loadEnv,
// dotenv-flow and dotenv-expand after dotenv (as Create React App runs them),
// each in every mode, in a clean environment (a child process, since the
// loaders read and change process.env). Symfony's and Rails's load orders
// follow their documentation.

import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { config } from "dotenv";
import { expand } from "dotenv-expand";
import dotenvFlow from "dotenv-flow";
import { readText } from "@/lib/reading/readText";
import type { FileReading } from "@/lib/reading/types";
import { conventionById, modesOf, type ConventionId } from "@/lib/environments/conventions";
import { computeEnvironment } from "@/lib/environments/environment";

const require = createRequire(import.meta.url);
const root = mkdtempSync(join(tmpdir(), "tessary-conventions-"));
afterAll(() => rmSync(root, { recursive: true, force: true }));

const PROJECT: Record<string, string> = {
  ".env": "API_HOST=api.example.org\nAPI_URL=https://${API_HOST}/v1\nSHARED=from-env\nLABEL=${MODE_NAME:-none}\nEMPTY=\nGREETING=hello\n",
  ".env.local": "API_HOST=localhost:8080\nSECRET=local-secret\nEMPTY=local\n",
  ".env.development": "MODE_NAME=development\nDEBUG=true\nSHARED=dev\n",
  ".env.development.local": "DEBUG=verbose\nLOCAL_URL=$API_URL/local\n",
  ".env.production": "MODE_NAME=production\nSHARED=prod\nAPI_HOST=api.prod.example.org\n",
  ".env.test": "MODE_NAME=test\nTEST_URL=${API_URL}\n",
  ".env.staging": "MODE_NAME=staging\n",
  ".env.example": "API_HOST=\nSECRET=\n",
};
// A reference cycle in the lowest file.
const CYCLE: Record<string, string> = {
  ".env": "A=${B}\nB=${A}\nC=plain\n",
  ".env.local": "D=${C}\n",
};

function folderOf(name: string, files: Record<string, string>): string {
  const folder = join(root, name);
  mkdirSync(folder);
  for (const [file, text] of Object.entries(files)) writeFileSync(join(folder, file), text);
  return folder;
}
const project = folderOf("project", PROJECT);
const cycle = folderOf("cycle", CYCLE);

function ours(id: ConventionId, files: Record<string, string>, mode: string): { files: string[]; values: Record<string, string> } {
  const convention = conventionById(id);
  const readings = new Map<string, FileReading>(Object.entries(files).map(([name, text]) => [name, readText(text, "node")]));
  const environment = computeEnvironment(convention, convention.files(mode), readings, "node", new Map());
  return { files: environment.files, values: Object.fromEntries(environment.rows.map((row) => [row.key, row.value])) };
}

function inChild(script: string, env: Record<string, string>): unknown {
  return JSON.parse(execFileSync(process.execPath, ["--input-type=module", "-e", script], { env, encoding: "utf8" }));
}

function nextEnv(folder: string, mode: string): { files: string[]; values: Record<string, string> } {
  const script = `
    import { createRequire } from "node:module";
    const { loadEnvConfig } = createRequire(${JSON.stringify(join(process.cwd(), "package.json"))})(${JSON.stringify(require.resolve("@next/env"))});
    const quiet = { info() {}, error() {} };
    const result = loadEnvConfig(${JSON.stringify(folder)}, ${mode === "development"}, quiet, true);
    console.log(JSON.stringify({ files: result.loadedEnvFiles.map((file) => file.path), values: result.parsedEnv }));`;
  const result = inChild(script, mode === "test" ? { NODE_ENV: "test" } : {}) as { files: string[]; values: Record<string, string> };
  return { files: result.files.reverse(), values: result.values };
}

function viteEnv(folder: string, mode: string): Record<string, string> {
  const script = `
    const { loadEnv } = await import(${JSON.stringify(require.resolve("vite"))});
    console.log(JSON.stringify(loadEnv(${JSON.stringify(mode)}, ${JSON.stringify(folder)}, "")));`;
  return inChild(script, {}) as Record<string, string>;
}

// Create React App's config/env.js: for each file, highest priority first,
// dotenv.config() and then dotenv-expand, on process.env.
function createReactAppEnv(folder: string, mode: string): Record<string, string> {
  const files = [`.env.${mode}.local`, ...(mode === "test" ? [] : [".env.local"]), `.env.${mode}`, ".env"];
  const processEnv: Record<string, string> = {};
  const keys = new Set<string>();
  for (const file of files) {
    const loaded = config({ path: join(folder, file), processEnv, quiet: true });
    if (loaded.error) continue;
    for (const key of Object.keys(loaded.parsed ?? {})) keys.add(key);
    expand({ parsed: loaded.parsed!, processEnv });
  }
  return Object.fromEntries([...keys].map((key) => [key, processEnv[key]!]));
}

const MODES = ["development", "production", "test"] as const;

describe("conventions against their loaders", () => {
  it.each(MODES)("Next.js in %s: loadEnvConfig's files and values", (mode) => {
    expect(ours("next", PROJECT, mode)).toEqual(nextEnv(project, mode));
  });
  it.each(MODES)("Next.js in %s: a reference cycle loses its file", (mode) => {
    expect(ours("next", CYCLE, mode)).toEqual(nextEnv(cycle, mode));
  });
  it.each([...MODES, "staging"])("Vite in %s: loadEnv's values", (mode) => {
    expect(ours("vite", PROJECT, mode).values).toEqual(viteEnv(project, mode));
    expect(ours("vite", CYCLE, mode).values).toEqual(viteEnv(cycle, mode));
  });
  it.each([...MODES, "staging"])("dotenv-flow in %s: its files and values", (mode) => {
    const files = dotenvFlow.listFiles({ node_env: mode, path: project });
    const result = ours("dotenv-flow", PROJECT, mode);
    expect(result.files).toEqual(files.map((file) => basename(file)));
    expect(result.values).toEqual(dotenvFlow.parse(files));
  });
  it.each(MODES)("Create React App in %s: dotenv and dotenv-expand file by file", (mode) => {
    expect(ours("create-react-app", PROJECT, mode).values).toEqual(createReactAppEnv(project, mode));
  });
});

describe("the table", () => {
  // Symfony: symfony.com/doc/current/configuration.html ("Configuring
  // Environment Variables in .env Files"); Rails: the dotenv gem's README
  // ("Rails": the files it loads per RAILS_ENV, highest priority first).
  it.each([
    ["symfony", "dev", [".env", ".env.local", ".env.dev", ".env.dev.local"]],
    ["symfony", "test", [".env", ".env.test", ".env.test.local"]],
    ["rails", "development", [".env", ".env.development", ".env.local", ".env.development.local"]],
    ["rails", "test", [".env", ".env.test", ".env.test.local"]],
  ] as const)("%s loads in %s", (id, mode, files) => {
    expect(conventionById(id).files(mode)).toEqual(files);
  });
  it("modes: fixed ones, and open ones from the project's files", () => {
    const names = Object.keys(PROJECT).concat([".env.backup", ".env.production.local"]);
    expect(modesOf(conventionById("next"), names)).toEqual(["development", "production", "test"]);
    expect(modesOf(conventionById("vite"), names)).toEqual(["development", "production", "test", "staging"]);
    expect(modesOf(conventionById("symfony"), names)).toEqual(["dev", "prod", "test", "development", "production", "staging"]);
  });
});
