import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { expect, test } from "vitest";
import { parseRawText } from "@/lib/lineModel";
import type { EnvLine } from "@/lib/types";

// The table of grammar cases that the core's tests run too. The page parses
// each text as if typed in its raw editor. A case answers with "lines" when
// both sides read the same; where they are meant to differ it has "core"
// (what the core sends for that file) and "page". A case given as "bytes" is
// a file that is not UTF-8: the page's text cannot hold it, so it has no
// page answer.

type Text = string | (string | { repeat: string; times: number })[];
type TableLine = { kind: EnvLine["kind"] } & Partial<Record<"key" | "value" | "raw", Text>> & { hasExport?: boolean };
interface Case {
  name: string;
  text?: Text;
  bytes?: string;
  lines?: TableLine[];
  core?: unknown;
  page?: TableLine[];
}

const table = JSON.parse(readFileSync(resolve(process.cwd(), "../tests/grammar/cases.json"), "utf8")) as {
  cases: Case[];
};

function expand(text: Text): string {
  if (typeof text === "string") return text;
  return text.map((piece) => (typeof piece === "string" ? piece : piece.repeat.repeat(piece.times))).join("");
}

function expandLine(line: TableLine): EnvLine {
  const out: Record<string, unknown> = {};
  for (const [name, field] of Object.entries(line)) {
    out[name] = typeof field === "string" || Array.isArray(field) ? expand(field) : field;
  }
  return out as EnvLine;
}

test("the table gives the page an answer for every text it can hold", () => {
  expect(table.cases.length).toBeGreaterThan(0);
  for (const c of table.cases) {
    if (c.bytes !== undefined) {
      expect(c.text ?? c.lines ?? c.page, c.name).toBeUndefined();
    } else {
      expect(typeof c.text === "string" || Array.isArray(c.text), c.name).toBe(true);
      expect([c.lines, c.page].filter((answer) => answer !== undefined), c.name).toHaveLength(1);
    }
  }
});

test.each(table.cases.filter((c) => c.bytes === undefined).map((c) => [c.name, c] as const))(
  "%s",
  (_name, c) => {
    const expected = (c.page ?? c.lines ?? []).map(expandLine);
    // The page keeps the text of a blank line, which the core does not send:
    // the table is about how lines are classified.
    const got = parseRawText(expand(c.text ?? "")).map((line): EnvLine => (line.kind === "blank" ? { kind: "blank" } : line));
    expect(got).toHaveLength(expected.length);
    got.forEach((line, index) => expect(line, `line ${index + 1}`).toStrictEqual(expected[index]));
  },
);
