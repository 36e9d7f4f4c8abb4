import { describe, expect, test } from "vitest";
import type { EnvLine, KvLine } from "@/lib/types";
import { caretAfterNormalize, normalizeKey, renameLine } from "@/features/variables/renameKey";

describe("normalizeKey", () => {
  test.each([
    ["db host", "DB_HOST"],
    ["db_Host", "DB_HOST"],
    [" a \t b ", "_A_B_"],
    ["api-url.v2", "API-URL.V2"],
    ["1st", "1ST"],
    ["x\u3000y", "X_Y"],
  ])("%j becomes %j", (typed, key) => expect(normalizeKey(typed)).toBe(key));

  test.each(["", " ", "\t \u00a0"])("%j is refused", (typed) => expect(normalizeKey(typed)).toBeNull());
});

test("renameLine replaces only the target record and drops its raw text", () => {
  const first: KvLine = { kind: "kv", key: "A", value: "1", hasExport: true, raw: "export A=1" };
  const second: KvLine = { kind: "kv", key: "A", value: "2", hasExport: false, raw: "A=2" };
  const comment: EnvLine = { kind: "comment", raw: "# c" };
  const lines = [first, comment, second];
  const renamed = renameLine(lines, second, "B");
  expect(renamed).toEqual([first, comment, { kind: "kv", key: "B", value: "2", hasExport: false }]);
  expect(renamed[0]).toBe(first);
  expect(renamed[1]).toBe(comment);
  expect(lines[2]).toBe(second);
});

test.each([
  ["dB", 1, 1],
  ["a b", 2, 2],
  ["a  b", 3, 2],
  ["ab", 2, 2],
])("caret in %j at %i lands at %i", (typed, caret, expected) => {
  expect(caretAfterNormalize(typed, caret)).toBe(expected);
});
