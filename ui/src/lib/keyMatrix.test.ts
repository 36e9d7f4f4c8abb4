import { expect, test } from "vitest";
import { keyMatrix } from "@/lib/keyMatrix";
import { textLines } from "@/lib/lineModel";
import { readLines, valueMap } from "@/lib/reading/reading";

const values = (text: string) => valueMap(readLines(textLines(text), "node"));

test("one row per key of any file, in the page's key order, each cell set, empty or missing", () => {
  const rows = keyMatrix([
    values("DATABASE_URL=postgres://x\napi_key=\n# B=1"),
    values("export api_key=k\nZED=1\nDATABASE_URL="),
    null,
  ]);
  expect(rows).toEqual([
    { key: "api_key", cells: ["empty", "set", null] },
    { key: "DATABASE_URL", cells: ["set", "empty", null] },
    { key: "ZED", cells: ["missing", "set", null] },
  ]);
});

test("a duplicated key counts by its last value; keys are case-sensitive", () => {
  const rows = keyMatrix([values("A=1\nA=\na=1"), values("A=")]);
  expect(rows).toEqual([
    { key: "a", cells: ["set", "missing"] },
    { key: "A", cells: ["empty", "empty"] },
  ]);
});

test("no files, or only unread ones, give no rows", () => {
  expect(keyMatrix([])).toEqual([]);
  expect(keyMatrix([null])).toEqual([]);
});

test("a value that loaders read as empty is empty however it is written", () => {
  const rows = keyMatrix([values('A=""\nB=\'\'\nC=  # note\nD=" "')]);
  expect(rows.map((row) => [row.key, row.cells[0]])).toEqual([
    ["A", "empty"],
    ["B", "empty"],
    ["C", "empty"],
    ["D", "set"],
  ]);
});
