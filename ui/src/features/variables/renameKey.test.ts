import { describe, expect, test } from "vitest";
import { caretAfterNormalize, normalizeKey } from "@/features/variables/renameKey";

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

test.each([
  ["dB", 1, 1],
  ["a b", 2, 2],
  ["a  b", 3, 2],
  ["ab", 2, 2],
])("caret in %j at %i lands at %i", (typed, caret, expected) => {
  expect(caretAfterNormalize(typed, caret)).toBe(expected);
});
