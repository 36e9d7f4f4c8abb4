// The index of every env file and the searches on it: matches on keys and on
// values as each project's loader reads them, example keys a file lacks, and
// updates of one file that leave the rest as it was. A random test holds the
// index's answers to a plain search over the files' readings.

import { describe, expect, test } from "vitest";
import { joinLines } from "@/lib/lineModel";
import { readText, type LoaderId } from "@/lib/reading/reading";
import { failedFiles, occurrences, search, type SearchResults } from "@/lib/search/search";
import { buildIndex, SearchIndex } from "@/lib/search/searchIndex";
import type { EnvDocument, EnvReadEntry, ProjectGroup } from "@/lib/types";
import { documentOf, fileRef, group } from "@/test/fixtures";
import { seededRandom } from "@/test/random";

const TEXTS: Record<string, string> = {
  "/w/api/.env": "DATABASE_URL=postgres://db/api\nAPI_KEY='Secret-ABC'\n# note\nAPI_KEY=rotated # later\n",
  "/w/api/.env.example": "DATABASE_URL=\nAPI_KEY=\nSENTRY_DSN=\n",
  "/w/api/.env.local": "DEBUG=1\n",
  "/w/web/.env": 'export API_KEY="Secret-ABC"\nNAME=web\n',
};

function projects(): ProjectGroup[] {
  return [
    { ...group("/w/api", [".env", ".env.example", ".env.local"]), projectFiles: ["package.json"] },
    { ...group("/w/web", [".env"]), projectFiles: ["pyproject.toml"] },
    group("/w/broken", [".env"]),
  ];
}

const LOADERS: Record<string, LoaderId> = { "/w/api": "node", "/w/web": "python", "/w/broken": "node" };
const loaderOf = (project: ProjectGroup) => LOADERS[project.rootPath]!;

function documents(texts: Record<string, string>): Map<string, EnvDocument> {
  return new Map(Object.entries(texts).map(([path, text]) => [path, documentOf(fileRef(path), text)]));
}

function entries(groups: ProjectGroup[], texts: Record<string, string>): EnvReadEntry[] {
  const docs = documents(texts);
  return groups.flatMap((project) =>
    project.envFiles.map((file): EnvReadEntry => {
      const document = docs.get(file.absolutePath);
      return document
        ? { path: file.absolutePath, file: document.file, text: joinLines(document.lines), contentHash: document.contentHash }
        : { path: file.absolutePath, error: { type: "IoError", message: "Permission denied (os error 13)", reason: "permissionDenied" } };
    }),
  );
}

/** The results as rows "path:line KEY=value [k][v]", for tables of expectations. */
function rows(results: SearchResults): string[] {
  return results.projects.flatMap((project) =>
    project.files.flatMap((file) =>
      file.hits.map(
        (hit) =>
          `${file.file.absolutePath}:${hit.line} ${hit.key}=${hit.value}${hit.keyMatches ? " [k]" : ""}${hit.valueMatches ? " [v]" : ""}` +
          `${hit.overridden ? " (overridden)" : ""}${hit.missingIn.map((ref) => ` missing in ${ref.fileName}`).join("")}`,
      ),
    ),
  );
}

describe("search across files", () => {
  const groups = projects();
  const index = buildIndex(groups, entries(groups, TEXTS), loaderOf);

  test.each([
    [
      "secret",
      // Values as each loader reads them (quotes gone); the value that counts is marked.
      ["/w/api/.env:1 API_KEY=Secret-ABC [v] (overridden)", "/w/web/.env:0 API_KEY=Secret-ABC [v]"],
    ],
    [
      "api_k",
      [
        "/w/api/.env:1 API_KEY=Secret-ABC [k] (overridden)",
        "/w/api/.env:3 API_KEY=rotated [k]",
        "/w/api/.env.example:1 API_KEY= [k] missing in .env.local",
        "/w/web/.env:0 API_KEY=Secret-ABC [k]",
      ],
    ],
    // Key and value both; a bare value ends at its comment.
    ["api", ["/w/api/.env:0 DATABASE_URL=postgres://db/api [v]", "/w/api/.env:1 API_KEY=Secret-ABC [k] (overridden)",
      "/w/api/.env:3 API_KEY=rotated [k]", "/w/api/.env.example:1 API_KEY= [k] missing in .env.local", "/w/web/.env:0 API_KEY=Secret-ABC [k]"]],
    ["later", []],
    ["sentry", ["/w/api/.env.example:2 SENTRY_DSN= [k] missing in .env missing in .env.local"]],
    ["", []],
  ])("%j", (text, expected) => {
    expect(rows(search(index, text))).toEqual(expected);
  });

  test("results group by project and file, in the scan's order, and say the loader and the file record", () => {
    const results = search(index, "a");
    expect(results.projects.map((project) => [project.name, project.files.map((file) => [file.file.fileName, file.loader])])).toEqual([
      ["api", [[".env", "node"], [".env.example", "node"]]],
      ["web", [[".env", "python"]]],
    ]);
    expect(results.more).toBe(false);
  });

  test("at the limit the search stops and says that more match", () => {
    const all = rows(search(index, "a"));
    for (const limit of [1, 2, 4]) {
      const results = search(index, "a", limit);
      expect([results.shown, results.more]).toEqual([limit, true]);
      expect(rows(results)).toEqual(all.slice(0, limit));
    }
    expect(search(index, "a", all.length)).toMatchObject({ shown: all.length, more: false });
  });

  test("every file setting a key, with its lines and the value that counts; files that failed", () => {
    expect(occurrences(index, "API_KEY").map(({ file, lines, value, loader }) => [file.absolutePath, lines, value, loader])).toEqual([
      ["/w/api/.env", [1, 3], "rotated", "node"],
      ["/w/api/.env.example", [1], "", "node"],
      ["/w/web/.env", [0], "Secret-ABC", "python"],
    ]);
    expect(occurrences(index, "api_key")).toEqual([]);
    expect(failedFiles(index).map(({ file, error }) => [file.absolutePath, error.type])).toEqual([["/w/broken/.env", "IoError"]]);
  });

  test("an example's keys that a file lacks", () => {
    expect(index.missingKeys("/w/api/.env")?.keys).toEqual(["SENTRY_DSN"]);
    expect(index.missingKeys("/w/api/.env.local")?.keys).toEqual(["DATABASE_URL", "API_KEY", "SENTRY_DSN"]);
    expect(index.missingKeys("/w/api/.env.example")).toBeNull();
    expect(index.missingKeys("/w/web/.env")).toBeNull();
  });

  test("a match never runs from one value into the next, nor from key into value", () => {
    const one = [group("/x", [".env"])];
    const small = buildIndex(one, entries(one, { "/x/.env": "A=ab\nB=cd\nC=İx\nD=yz\n" }), () => "node");
    expect(rows(search(small, "bc"))).toEqual([]);
    expect(rows(search(small, "a=a"))).toEqual([]);
    // U+0130 lower-cases to two characters: later values keep their places.
    expect(rows(search(small, "xy"))).toEqual([]);
    expect(rows(search(small, "YZ"))).toEqual(["/x/.env:3 D=yz [v]"]);
    expect(rows(search(small, "i̇x"))).toEqual(["/x/.env:2 C=İx [v]"]);
  });
});

describe("keeping the index current", () => {
  test("a changed file is read alone, and the index answers as one built afresh", () => {
    const groups = projects();
    const index = buildIndex(groups, entries(groups, TEXTS), loaderOf);
    const before = new Map(index.files);
    const changed = { ...TEXTS, "/w/api/.env.example": "DATABASE_URL=\nAPI_KEY=\nREDIS_URL=secret\n", "/w/web/.env": "NAME=web\n" };
    const docs = documents(changed);
    index.applyDocument("/w/api/.env.example", docs.get("/w/api/.env.example")!);
    index.applyDocument("/w/web/.env", docs.get("/w/web/.env")!);
    const fresh = buildIndex(groups, entries(groups, changed), loaderOf);
    for (const text of ["secret", "api_key", "url", "sentry", "e"]) expect(rows(search(index, text))).toEqual(rows(search(fresh, text)));
    expect(index.missingKeys("/w/api/.env")?.keys).toEqual(["REDIS_URL"]);
    // The others keep their records.
    expect(index.files.get("/w/api/.env")).toBe(before.get("/w/api/.env"));
    expect(index.files.get("/w/api/.env.local")).toBe(before.get("/w/api/.env.local"));
  });

  test("a file that fails to read again loses its assignments and says why", () => {
    const groups = projects();
    const index = buildIndex(groups, entries(groups, TEXTS), loaderOf);
    index.applyError("/w/web/.env", { type: "PathNotAllowed" });
    expect(rows(search(index, "secret"))).toEqual(["/w/api/.env:1 API_KEY=Secret-ABC [v] (overridden)"]);
    expect(failedFiles(index).map(({ file }) => file.absolutePath)).toEqual(["/w/web/.env", "/w/broken/.env"]);
  });

  test("a rescan asks for the files that are new, changed, failed or gone from the index, and drops the rest", () => {
    const groups = projects();
    const index = new SearchIndex();
    expect(index.syncScan(groups, loaderOf)).toEqual([
      "/w/api/.env", "/w/api/.env.example", "/w/api/.env.local", "/w/web/.env", "/w/broken/.env",
    ]);
    index.applyEntries(entries(groups, TEXTS));
    const kept = index.files.get("/w/api/.env");

    const rescanned = projects();
    rescanned[0]!.envFiles[2] = fileRef("/w/api/.env.local", { size: 99 });
    rescanned[1]!.envFiles.push(fileRef("/w/web/.env.test"));
    rescanned.splice(2, 1);
    expect(index.syncScan(rescanned, loaderOf)).toEqual(["/w/api/.env.local", "/w/web/.env.test"]);
    expect(index.files.get("/w/api/.env")).toBe(kept);
    expect(index.files.has("/w/broken/.env")).toBe(false);
    expect(index.files.get("/w/api/.env.local")?.status).toBe("pending");
    expect(rows(search(index, "debug"))).toEqual([]);
  });

  test("another loader for a project: its files are read again under it", () => {
    const groups = projects().slice(0, 2);
    const index = buildIndex(groups, entries(groups, { ...TEXTS, "/w/web/.env": "A='x'y\n" }), loaderOf);
    // Python keeps the text after the closing quote; Node reads the value bare.
    expect(rows(search(index, "x"))).toEqual([]);
    // As the page tells it of a loader chosen for a folder: the scan again, with that loader.
    const webAsNode = (project: ProjectGroup) => (project.rootPath === "/w/web" ? "node" : loaderOf(project));
    expect(index.syncScan(groups, webAsNode)).toEqual(["/w/web/.env"]);
    expect(index.files.get("/w/web/.env")?.status).toBe("pending");
    index.applyEntries(entries([groups[1]!], { "/w/web/.env": "A='x'y\n" }));
    expect(rows(search(index, "x"))).toEqual(["/w/web/.env:0 A='x'y [v]"]);
    expect(index.syncScan(groups, webAsNode)).toEqual([]);
  });
});

describe("the index against a plain search", () => {
  test("random files, loaders and queries give what reading every file and comparing each assignment gives", () => {
    const random = seededRandom(19_2026);
    const keys = ["API_KEY", "api_key", "DB_HOST", "Token", "X", "PORT_2", "İD", "SECRET"];
    const values = ["", "abc", "ABC def", "'quoted Abc'", '"dq \\n x"', "x#y", "x #y", "${DB_HOST}", "İstanbul", "ßtraße", '"two\nlines"', "c=d", "日本", '"open', "$(cmd)"];
    const loaders: LoaderId[] = ["node", "python", "go", "compose", "shell"];
    for (let round = 0; round < 30; round++) {
      const texts: Record<string, string> = {};
      const groups: ProjectGroup[] = [];
      const loaderBy: Record<string, LoaderId> = {};
      for (let p = 0; p < 3; p++) {
        const folder = `/r/p${p}`;
        const names = [".env", ".env.example", ".env.local"].slice(0, 1 + random.int(3));
        groups.push(group(folder, names));
        loaderBy[folder] = random.pick(loaders);
        for (const name of names) {
          const lines: string[] = [];
          for (let n = random.int(8); n > 0; n--) {
            lines.push(random.int(6) === 0 ? "# comment abc" : `${random.int(4) === 0 ? "export " : ""}${random.pick(keys)}=${random.pick(values)}`);
          }
          texts[`${folder}/${name}`] = lines.join("\n");
        }
      }
      const index = buildIndex(groups, entries(groups, texts), (project) => loaderBy[project.rootPath]!);
      // Files answered as text (as the core does), some told again as whole
      // documents (as the page does with a file it read or saved).
      for (const [path, text] of Object.entries(texts)) {
        if (random.int(2) === 0) index.applyDocument(path, documentOf(fileRef(path), text));
      }
      // Each file's flags are its reading's: refused, and each assignment's expansion.
      for (const project of groups) {
        for (const file of project.envFiles) {
          const reading = readText(documentOf(file, texts[file.absolutePath]!).lines.join("\n"), loaderBy[project.rootPath]!);
          expect(index.files.get(file.absolutePath)!.refused).toBe(reading.rejected !== null);
          expect(index.assignments(file.absolutePath).map((assignment) => assignment.expands)).toEqual(reading.variables.map((variable) => variable.expands));
        }
      }
      for (const text of ["a", "ABC", "ca", "api", "x", "$", "#", "i̇", "ss", "key=", "'", "stanbul", "\n", "日"]) {
        const query = text.toLowerCase();
        const expected: string[] = [];
        for (const project of groups) {
          for (const file of project.envFiles) {
            const document = documentOf(file, texts[file.absolutePath]!);
            const reading = readText(document.lines.join("\n"), loaderBy[project.rootPath]!);
            for (const variable of reading.variables) {
              const byKey = variable.key.toLowerCase().includes(query);
              const byValue = variable.value.toLowerCase().includes(query);
              if (byKey || byValue) expected.push(`${file.absolutePath}:${variable.first} ${variable.key}=${variable.value}${byKey ? " [k]" : ""}${byValue ? " [v]" : ""}`);
            }
          }
        }
        const found = rows(search(index, text, Infinity)).map((row) => row.replace(/ \(overridden\)| missing in .*$/g, ""));
        expect(found, `${JSON.stringify(texts)} / ${JSON.stringify(text)}`).toEqual(expected);
      }
    }
  });
});
