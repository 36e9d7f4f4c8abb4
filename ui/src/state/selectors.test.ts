import { describe, expect, test } from "vitest";
import { textLines } from "@/lib/lineModel";
import type { LoaderId } from "@/lib/reading/reading";
import { changeList, duplicateList, type LineChange } from "@/state/selectors";
import { documentOf, fileRef } from "@/test/fixtures";

const docOf = (text: string) => documentOf(fileRef("/p/.env"), text);

describe("changeList: the values programs load, before and after", () => {
  const diff = (base: string, current: string, loader: LoaderId = "node") =>
    changeList(textLines(base), docOf(current), loader);

  test.each<[string, string, string, LineChange[]]>([
    ["last value of a duplicate counts", "A=1\nA=2", "A=2", []],
    ["an earlier value of a duplicate is no change", "A=1\nB=1\nA=2", "A=9\nB=1\nA=2", []],
    [
      "the last one is, once",
      "A=1\nA=2\nA=2",
      "A=1\nA=3\nA=4",
      [{ key: "A", change: "updated", before: "2", after: "4" }],
    ],
    ["keys in the same order, other values", "A=1\nB=2", "A=1\nB=3", [{ key: "B", change: "updated", before: "2", after: "3" }]],
    ["export prefix is not a change", "A=1", "export A=1", []],
    ["spacing around = and trailing blanks are not changes", "A=1", "  A = 1  ", []],
    ["comments, blanks and order are not changes", "# a\nA=1\n\nB=2", "B=2\n# b\nA=1", []],
    ["quoting and inline comments are not changes", "A=x\nB=", "A='x' # same\nB=\"\"", []],
    ["a blank inside quotes is", "A=1", "A='1 '", [{ key: "A", change: "updated", before: "1", after: "1 " }]],
    [
      "rename is a removal and an addition",
      "OLD=1",
      "NEW=1",
      [
        { key: "NEW", change: "added", after: "1" },
        { key: "OLD", change: "removed", before: "1" },
      ],
    ],
  ])("%s", (_name, base, current, changes) => {
    expect(diff(base, current)).toStrictEqual(changes);
  });

  test("what is a change depends on the loader", () => {
    expect(diff("A=foo", "A=foo#bar", "node")).toEqual([]);
    expect(diff("A=foo", "A=foo#bar", "python")).toEqual([
      { key: "A", change: "updated", before: "foo", after: "foo#bar" },
    ]);
  });

  test("keys are compared exactly, and sorted alphabetically before case, not by code units", () => {
    expect(diff("a=1", "A=1").map((change) => `${change.change} ${change.key}`)).toEqual(["removed a", "added A"]);
    const changes = diff("", "b=1\nDATABASE_URL=2\nA=3\napi_key=4\n_x=5");
    expect(changes.map((change) => change.key)).toEqual(["_x", "A", "api_key", "b", "DATABASE_URL"]);
  });
});

test.each<[string, string[]]>([
  ["A,B,A,B,A", ["A", "B"]],
  ["A,B,B,A", ["B", "A"]],
  ["A,B,C", []],
])("duplicateList of keys %s, in the order of second assignments", (keys, duplicates) => {
  const text = keys
    .split(",")
    .map((key, index) => `${key}=${index}`)
    .join("\n# gap\n");
  expect(duplicateList(docOf(text), "node")).toEqual(duplicates);
});
