// Which convention a project follows, from the manifests of its folder and
// the folders above it, and what a manifest that cannot be read does.

import { describe, expect, it } from "vitest";
import type { ManifestFolder } from "@/lib/client";
import type { AppError } from "@/lib/types";
import { detectConvention } from "@/lib/environments/detect";
import { detectLoaderInFolders } from "@/lib/projectLoader";

const folders = (...list: [string, Record<string, string | { error: unknown }>][]): ManifestFolder[] =>
  list.map(([path, files]) => ({
    path,
    files: Object.entries(files).map(([name, text]) => (typeof text === "string" ? { name, text } : { name, error: text.error as AppError })),
  }));

describe("detectConvention", () => {
  it.each([
    ["next in devDependencies", folders(["/r/app", { "package.json": '{"devDependencies":{"next":"15"}}' }]), "next", "package.json"],
    ["vite", folders(["/r/app", { "package.json": '{"dependencies":{"vite":"6"}}' }]), "vite", "package.json"],
    ["react-scripts", folders(["/r/app", { "package.json": '{"dependencies":{"react-scripts":"5"}}' }]), "create-react-app", "package.json"],
    ["dotenv-flow", folders(["/r/app", { "package.json": '{"dependencies":{"dotenv-flow":"4"}}' }]), "dotenv-flow", "package.json"],
    ["symfony/dotenv", folders(["/r/app", { "composer.json": '{"require":{"symfony/dotenv":"7"}}' }]), "symfony", "composer.json"],
    ["dotenv-rails", folders(["/r/app", { Gemfile: "source 'x'\ngem 'dotenv-rails', groups: [:development]\n" }]), "rails", "Gemfile"],
    [
      "a package of a monorepo",
      folders(["/r/apps/web", { "package.json": '{"name":"web"}' }], ["/r/apps", {}], ["/r", { "package.json": '{"devDependencies":{"next":"15"}}' }]),
      "next",
      "../../package.json",
    ],
    ["nothing known", folders(["/r/app", { "package.json": '{"dependencies":{"express":"5"}}' }]), "one-file", null],
  ] as const)("%s", (_name, found, convention, file) => {
    const detected = detectConvention(found, found[0]!.path);
    expect(detected.convention).toBe(convention);
    expect(detected.file).toBe(file);
    expect(detected.unreadable).toBeNull();
  });

  it("reads each compose service's env files, relative to the project folder", () => {
    const compose = "services:\n  web:\n    env_file: .env\n  api:\n    env_file:\n      - ./.env\n      - path: ./.env.api\n        required: false\n  db:\n    image: x\n";
    const detected = detectConvention(folders(["/r/app", {}], ["/r", { "compose.yaml": compose.replaceAll("./", "./app/").replace(".env\n  api", "app/.env\n  api") }]), "/r/app");
    expect(detected).toMatchObject({ convention: "compose", file: "../compose.yaml" });
    expect(detected.services).toEqual([
      { name: "web", envFiles: [".env"] },
      { name: "api", envFiles: [".env", ".env.api"] },
    ]);
  });

  it.each([
    ["package.json", "{ not json"],
    ["compose.yaml", "services:\n  web: [\n"],
    ["composer.json", { error: { type: "IoError", message: "a symbolic link, not followed" } }],
  ] as const)("%s that cannot be read: one file, and why", (name, content) => {
    const detected = detectConvention(folders(["/r/app", { [name]: content }], ["/r", { "package.json": '{"dependencies":{"next":"1"}}' }]), "/r/app");
    expect(detected.convention).toBe("one-file");
    expect(detected.unreadable?.file).toBe(name);
    expect(detected.unreadable?.reason).not.toBe("");
  });
});

describe("detectLoaderInFolders", () => {
  it("finds the nearest project file above a package", () => {
    const found = folders(["/r/cmd/api", {}], ["/r/cmd", {}], ["/r", { "go.mod": "module x\n" }]);
    expect(detectLoaderInFolders(found, "/r/cmd/api")).toEqual({ loader: "go", file: "../../go.mod" });
    expect(detectLoaderInFolders(folders(["/r", {}]), "/r")).toBeNull();
  });
});
