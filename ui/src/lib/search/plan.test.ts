// Changing a value or renaming a key in many files: each file's new text,
// read back by the real `dotenv` for Node projects (and by the page's own
// reading of the other loaders), or why a file is left alone.

import { parse } from "dotenv";
import { describe, expect, test } from "vitest";
import { textLines, joinLines } from "@/lib/lineModel";
import { readText, valueMap, type LoaderId } from "@/lib/reading/reading";
import { changeEverywhere, renameEverywhere, type FilePlan, type PlanFile } from "@/lib/search/plan";
import { documentOf, fileRef } from "@/test/fixtures";

const ORIGINAL = new Map<string, string>();

function planFile(path: string, text: string, loader: LoaderId): PlanFile {
  ORIGINAL.set(path, text);
  return { document: documentOf(fileRef(path), text), loader };
}

const FILES = [
  planFile("/a/.env", "# api\nAPI_KEY=old # rotated monthly\nexport OTHER='x'\nAPI_KEY=\"old\"\n", "node"),
  planFile("/b/.env", "OTHER=1\r\nAPI_KEY=old\r\n", "node"),
  planFile("/c/.env", "API_KEY='old'\nNAME=c\n", "python"),
  planFile("/d/.env", "NAME=d\n", "node"),
  planFile("/e/.env", "API_KEY=new value\n", "go"),
];
const PATHS = FILES.map((file) => file.document.file.absolutePath);

function writes(plans: FilePlan[]): Extract<FilePlan, { kind: "write" }>[] {
  return plans.filter((plan): plan is Extract<FilePlan, { kind: "write" }> => plan.kind === "write");
}

describe("change a value everywhere", () => {
  test("each chosen file gets the value on every line that sets the key, or says why not", () => {
    const plans = changeEverywhere(FILES, [...PATHS, "/gone/.env"], "API_KEY", "new value");
    expect(plans.map((plan) => [plan.path, plan.kind, plan.kind === "refused" ? plan.reason : null])).toEqual([
      ["/a/.env", "write", null],
      ["/b/.env", "write", null],
      ["/c/.env", "write", null],
      ["/d/.env", "refused", "notSet"],
      ["/e/.env", "unchanged", null],
      ["/gone/.env", "refused", "notRead"],
    ]);
    const [a, b, c] = writes(plans);
    // Only the value's text changes: comments, export, other lines and the file's line ends stay.
    expect(a!.content).toBe("# api\nAPI_KEY=new value # rotated monthly\nexport OTHER='x'\nAPI_KEY=\"new value\"\n");
    expect(b!.content).toBe("OTHER=1\r\nAPI_KEY=new value\r\n");
    // A quoted value keeps its quotes when they still read back.
    expect(c!.content).toBe("API_KEY='new value'\nNAME=c\n");
    expect(a!.expectedHash).toBe(FILES[0]!.document.contentHash);
    expect(joinLines(a!.lines)).toBe(a!.content);
  });

  test.each([
    "p@ss word#1",
    `it's "quoted"`,
    "two\nlines",
    "$HOME/x and ${USER}",
    "  padded  ",
    "back\\slash\\n",
    "",
    "= sign",
    "日本語 ü",
  ])("Node projects load %j as written, as dotenv reads the new files", (value) => {
    const plans = changeEverywhere(FILES, ["/a/.env", "/b/.env"], "API_KEY", value);
    const written = writes(plans);
    expect(written).toHaveLength(2);
    for (const plan of written) {
      const { API_KEY: loaded, ...others } = parse(plan.content);
      expect(loaded, plan.content).toBe(value);
      const { API_KEY: _old, ...before } = parse(ORIGINAL.get(plan.path)!);
      expect(others).toEqual(before);
    }
  });

  test("other loaders read the value back under their own reading", () => {
    for (const loader of ["python", "go", "compose", "shell"] as const) {
      const file = planFile("/x/.env", "A=1\nAPI_KEY=old\n", loader);
      const [plan] = changeEverywhere([file], ["/x/.env"], "API_KEY", `a "b" $c`);
      expect(plan!.kind, loader).toBe("write");
      const content = (plan as Extract<FilePlan, { kind: "write" }>).content;
      expect(valueMap(readText(content, loader)).get("API_KEY"), loader).toBe(`a "b" $c`);
    }
  });

  test("a value the file's loader cannot read back is refused for that file alone", () => {
    const files = [planFile("/g/.env", "API_KEY=1\n", "go"), planFile("/n/.env", "API_KEY=1\n", "node")];
    const plans = changeEverywhere(files, ["/g/.env", "/n/.env"], "API_KEY", `'"`);
    expect(plans.map((plan) => [plan.path, plan.kind])).toEqual([["/g/.env", "refused"], ["/n/.env", "write"]]);
    expect(plans[0]).toEqual({ path: "/g/.env", kind: "refused", reason: "cannotWrite" });
    expect(parse((plans[1] as Extract<FilePlan, { kind: "write" }>).content).API_KEY).toBe(`'"`);
  });

  test("the open file's unsaved edits are kept: the change is made on the editor's lines", () => {
    const open = FILES[1]!;
    const edited = textLines("OTHER=edited\nAPI_KEY=old\nADDED=1");
    const [plan] = changeEverywhere([{ ...open, lines: edited }], ["/b/.env"], "API_KEY", "v2");
    expect(plan).toMatchObject({ kind: "write", content: "OTHER=edited\r\nAPI_KEY=v2\r\nADDED=1", expectedHash: open.document.contentHash });
  });
});

describe("rename a key everywhere", () => {
  test("every line of the key is renamed, its value and its line otherwise kept; a file with the new key is refused, naming it", () => {
    const files = [...FILES, planFile("/f/.env", "API_KEY=1\nSERVICE_KEY=2\n", "node")];
    const plans = renameEverywhere(files, ["/a/.env", "/d/.env", "/f/.env", "/c/.env"], "API_KEY", "SERVICE_KEY");
    expect(Array.isArray(plans)).toBe(true);
    const list = plans as FilePlan[];
    expect(list.map((plan) => [plan.path, plan.kind])).toEqual([
      ["/a/.env", "write"],
      ["/d/.env", "refused"],
      ["/f/.env", "refused"],
      ["/c/.env", "write"],
    ]);
    expect(list[1]).toEqual({ path: "/d/.env", kind: "refused", reason: "notSet" });
    expect(list[2]).toEqual({ path: "/f/.env", kind: "refused", reason: "keyExists", key: "SERVICE_KEY" });
    const a = list[0] as Extract<FilePlan, { kind: "write" }>;
    expect(a.content).toBe("# api\nSERVICE_KEY=old # rotated monthly\nexport OTHER='x'\nSERVICE_KEY=\"old\"\n");
    expect(parse(a.content)).toEqual({ SERVICE_KEY: "old", OTHER: "x" });
    const c = list[3] as Extract<FilePlan, { kind: "write" }>;
    expect(Object.fromEntries(valueMap(readText(c.content, "python")))).toEqual({ SERVICE_KEY: "old", NAME: "c" });
  });

  test.each([
    ["1ABC", "invalidKey"],
    ["API KEY", "invalidKey"],
    ["API-KEY", "invalidKey"],
    ["", "invalidKey"],
    ["API_KEY", "sameKey"],
  ])("the new key %j is refused before any file: %s", (newKey, refused) => {
    expect(renameEverywhere(FILES, PATHS, "API_KEY", newKey)).toEqual({ refused });
  });
});
