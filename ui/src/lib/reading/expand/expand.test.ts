// Each loader's expansion against the loader itself where it runs here
// (python-dotenv's dotenv_values, dotenv-expand 12 after dotenv's parse,
// bash sourcing the file with `set -a`), each in an empty environment, and
// against the measured facts for Go and Compose. Then what the page shows
// when the environment is unknown: names set nowhere left as written.

import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { parse } from "dotenv";
import { expand as dotenvExpand } from "dotenv-expand";
import { expandReading, type Expansion } from "@/lib/reading/expand/expand";
import { readText } from "@/lib/reading/readText";
import type { LoaderId } from "@/lib/reading/types";

const folder = mkdtempSync(join(tmpdir(), "tessary-expand-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));
let files = 0;
function fileOf(text: string): string {
  const path = join(folder, `case${files++}.env`);
  writeFileSync(path, text);
  return path;
}

/** Key to value, as `expansion` reads `text` in an empty environment. */
function ours(text: string, loader: LoaderId, expansion: Expansion): Record<string, string> {
  const reading = readText(text, loader);
  const expanded = expandReading(reading, expansion, new Map());
  const values: Record<string, string> = {};
  reading.variables.forEach((variable, index) => {
    values[variable.key] = expanded[index]?.value ?? variable.value;
  });
  return values;
}

// Debian's python3, which python3-dotenv belongs to.
const PYTHON = "/usr/bin/python3";
function pythonDotenv(text: string): Record<string, string> {
  const script = "import json,sys\nfrom dotenv import dotenv_values\nprint(json.dumps(dotenv_values(sys.argv[1])))";
  const out = execFileSync(PYTHON, ["-c", script, fileOf(text)], { env: {}, encoding: "utf8" });
  return JSON.parse(out) as Record<string, string>;
}

function nodeDotenvExpand(text: string): Record<string, string> {
  const parsed = parse(text);
  dotenvExpand({ parsed, processEnv: { ...parsed } });
  return { ...parsed };
}

function bash(text: string, keys: readonly string[]): Record<string, string> {
  const print = keys.map((key) => `"$${key}"`).join(" ");
  const out = execFileSync("/bin/bash", ["-c", `set -a; . "$1"; printf '%s\\0' ${print}`, "bash", fileOf(text)], { env: {}, encoding: "utf8" });
  const values = out.split("\0");
  return Object.fromEntries(keys.map((key, index) => [key, values[index]!]));
}

// Inputs shared by the loaders that run here: each is read by our reading
// and expansion, and by the loader itself.
const CASES: { name: string; text: string }[] = [
  { name: "braced reference to a line above", text: "HOST=localhost\nPORT=3000\nURL=http://${HOST}:${PORT}/x\n" },
  { name: "bare reference", text: "HOST=localhost\nURL=http://$HOST/x\n" },
  { name: "reference to a line below", text: "URL=${HOST}/x\nHOST=example.org\n" },
  { name: "default when unset", text: "URL=${HOST:-localhost}:${PORT-80}\n" },
  { name: "default when empty", text: "HOST=\nURL=${HOST:-localhost}_${HOST-dash}\n" },
  { name: "alternate value", text: "A=1\nB=${A:+set}_${C:+set}_${A+plus}\n" },
  { name: "single quotes", text: "A=1\nB='${A}-$A'\n" },
  { name: "double quotes", text: 'A=1\nB="${A}-$A"\n' },
  { name: "escaped dollar", text: "A=1\nB=\\$A-\\${A}\n" },
  { name: "reference cycle", text: "A=${B}\nB=${A}\n" },
  { name: "self reference", text: "A=x\nA=${A}y\n" },
  { name: "chain", text: "A=${B}\nB=${C}\nC=end\nD=${A}\n" },
  { name: "lower-case names", text: "host=h\nURL=${host}/$host\n" },
  { name: "unset name", text: "URL=http://${NOWHERE}/x\n" },
];

const keysOf = (text: string) => [...new Set([...text.matchAll(/^([A-Za-z_]+)=/gm)].map((match) => match[1]!))];

describe("expansion against the loaders themselves", () => {
  it.each(CASES.map((row) => [row.name, row.text] as const))("python-dotenv: %s", (_name, text) => {
    expect(ours(text, "python", "python")).toEqual(pythonDotenv(text));
  });
  it.each(CASES.map((row) => [row.name, row.text] as const))("dotenv-expand: %s", (_name, text) => {
    expect(ours(text, "node", "dotenv-expand")).toEqual(nodeDotenvExpand(text));
  });
  it.each(CASES.map((row) => [row.name, row.text] as const))("bash: %s", (_name, text) => {
    expect(ours(text, "shell", "shell")).toEqual(bash(text, keysOf(text)));
  });
  it("bash: operators that assign and nest", () => {
    const text = 'A=${B:=one}\nC="${D:-${A}x}"\nE=${A:+"q $A"}\n';
    expect(ours(text, "shell", "shell")).toEqual(bash(text, ["A", "C", "E"]));
  });
});

// Go (godotenv 1.5) and Compose (compose-go v2) as their sources and
// ../shared facts have them: Go only from the lines above and only
// upper-case names, unset is empty; Compose also with operators and `$$`.
describe("Go and Compose expansion", () => {
  const cases: { name: string; text: string; go: Record<string, string>; compose: Record<string, string> }[] = [
    {
      name: "references above and below",
      text: "HOST=h\nURL=${HOST}:$HOST:${PORT}\nPORT=80\n",
      go: { HOST: "h", URL: "h:h:", PORT: "80" },
      compose: { HOST: "h", URL: "h:h:", PORT: "80" },
    },
    {
      name: "operators",
      text: "E=\nA=${E:-d1}|${E-d2}|${U:-d3}|${E:+a1}|${E+a2}|$$E\n",
      // Go takes `${E` for a reference and leaves the operator as text.
      go: { E: "", A: ":-d1}|-d2}|:-d3}|:+a1}|+a2}|$" },
      compose: { E: "", A: "d1||d3||a2|$E" },
    },
    { name: "single quotes", text: "A=1\nB='$A'\n", go: { A: "1", B: "$A" }, compose: { A: "1", B: "$A" } },
    { name: "escaped in double quotes", text: 'A=1\nB="\\$A"\n', go: { A: "1", B: "$A" }, compose: { A: "1", B: "$A" } },
    { name: "lower-case name", text: "a=1\nB=$a\n", go: { a: "1", B: "$a" }, compose: { a: "1", B: "1" } },
    { name: "cycle", text: "A=${B}\nB=${A}\n", go: { A: "", B: "" }, compose: { A: "", B: "" } },
  ];
  it.each(cases.map((row) => [row.name, row] as const))("%s", (_name, row) => {
    expect(ours(row.text, "go", "go")).toEqual(row.go);
    expect(ours(row.text, "compose", "compose")).toEqual(row.compose);
  });
});

describe("with the environment unknown", () => {
  const text = "PORT=3000\nPUBLIC_URL=http://${HOST}:${PORT}\nCOPY=${PUBLIC_URL}\nFALLBACK=${MODE:-dev}\n";
  it.each(["python", "compose", "shell", "dotenv-expand"] as const)("%s leaves names set nowhere as written", (expansion) => {
    const loader: LoaderId = expansion === "dotenv-expand" ? "node" : expansion;
    const reading = readText(text, loader);
    const [port, url, copy, fallback] = expandReading(reading, expansion);
    expect(port).toBeNull();
    expect(url).toEqual({ value: "http://${HOST}:3000", outside: ["HOST"] });
    expect(copy).toEqual({ value: "http://${HOST}:3000", outside: ["HOST"] });
    expect(fallback).toEqual({ value: "${MODE:-dev}", outside: ["MODE"] });
  });
  it("Go reads a name set nowhere as empty, whatever the environment", () => {
    const reading = readText(text, "go");
    expect(expandReading(reading, "go")[1]).toEqual({ value: "http://:3000", outside: [] });
  });
  it("a cycle ends", () => {
    for (const expansion of ["python", "compose", "shell", "dotenv-expand"] as const) {
      const reading = readText("A=${B}\nB=${A}\n", expansion === "dotenv-expand" ? "node" : expansion);
      expect(expandReading(reading, expansion).length).toBe(2);
    }
  });
});
