import { describe, expect, test } from "vitest";
import { conventionById, type ConventionId } from "@/lib/environments/conventions";
import { filesLoadedBefore, missingInEnvironment } from "@/lib/environments/missing";

const ordersOf = (id: ConventionId) => ["development", "production", "test"].map((mode) => conventionById(id).files(mode));

// The keys each existing file of a project sets.
const NEXT_FILES: Record<string, readonly string[]> = {
  ".env": ["DATABASE_URL", "API_HOST"],
  ".env.development": ["DEBUG"],
  ".env.production": ["CDN_URL"],
  ".env.local": ["API_HOST"],
};
const keysOf = (files: Readonly<Record<string, readonly string[]>>) => (name: string) => (files[name] ? new Set(files[name]) : null);

describe("missing keys judged on the environment", () => {
  // Each row: convention, file, the example keys it lacks itself, the files, what is still missing, the files counted before it.
  test.each([
    ["next", ".env.local", ["DATABASE_URL", "DEBUG", "CDN_URL", "SECRET"], NEXT_FILES, ["SECRET"], [".env", ".env.development", ".env.production"]],
    ["next", ".env.production", ["DATABASE_URL", "DEBUG", "SECRET"], NEXT_FILES, ["DEBUG", "SECRET"], [".env"]],
    ["next", ".env.development.local", ["API_HOST", "DEBUG", "CDN_URL"], NEXT_FILES, ["CDN_URL"], [".env", ".env.development", ".env.local"]],
    // The first file of every mode adds to nothing.
    ["next", ".env", ["DEBUG"], NEXT_FILES, ["DEBUG"], []],
    // Not loaded in any mode: judged alone.
    ["next", ".env.staging", ["DATABASE_URL"], NEXT_FILES, ["DATABASE_URL"], []],
    // A project of one file reads .env alone: .env.local is judged as it is.
    ["one-file", ".env.local", ["DATABASE_URL", "SECRET"], NEXT_FILES, ["DATABASE_URL", "SECRET"], []],
    // An earlier file the project does not have counts for nothing.
    ["vite", ".env.local", ["DATABASE_URL"], { ".env.local": [] }, ["DATABASE_URL"], []],
    // dotenv-flow loads .env.defaults first.
    ["dotenv-flow", ".env", ["PORT", "HOST"], { ".env.defaults": ["PORT"], ".env": [] }, ["HOST"], [".env.defaults"]],
  ] as const)("%s: %s", (id, file, lacking, files, missing, environment) => {
    const judged = missingInEnvironment(lacking, file, ordersOf(id), keysOf(files));
    expect(judged).toEqual({ missing, environment });
  });

  test("a later env_file of a compose service adds to those before it in any service", () => {
    const services = [
      [".env", "api.env"],
      ["shared.env", "api.env"],
      ["worker.env"],
    ];
    expect(filesLoadedBefore(services, "api.env")).toEqual([".env", "shared.env"]);
    expect(filesLoadedBefore(services, "worker.env")).toEqual([]);
    const files = { ".env": ["A"], "shared.env": ["B"], "api.env": [], "worker.env": [] };
    expect(missingInEnvironment(["A", "B", "C"], "api.env", services, keysOf(files)).missing).toEqual(["C"]);
    expect(missingInEnvironment(["A", "B", "C"], "worker.env", services, keysOf(files)).missing).toEqual(["A", "B", "C"]);
  });
});
