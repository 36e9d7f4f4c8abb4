import { expect, test } from "vitest";
import { keyMatrix } from "@/lib/keyMatrix";
import { parseRawText } from "@/lib/lineModel";

test("one row per key of any file, in the page's key order, each cell set, empty or missing", () => {
  const rows = keyMatrix([
    parseRawText("DATABASE_URL=postgres://x\napi_key=\n# B=1"),
    parseRawText("export api_key=k\nZED=1\nDATABASE_URL="),
    null,
  ]);
  expect(rows).toEqual([
    { key: "api_key", cells: ["empty", "set", null] },
    { key: "DATABASE_URL", cells: ["set", "empty", null] },
    { key: "ZED", cells: ["missing", "set", null] },
  ]);
});

test("a duplicated key counts by its last value; keys are case-sensitive", () => {
  const rows = keyMatrix([parseRawText("A=1\nA=\na=1"), parseRawText("A=")]);
  expect(rows).toEqual([
    { key: "a", cells: ["set", "missing"] },
    { key: "A", cells: ["empty", "empty"] },
  ]);
});

test("no files, or only unread ones, give no rows", () => {
  expect(keyMatrix([])).toEqual([]);
  expect(keyMatrix([null])).toEqual([]);
});
