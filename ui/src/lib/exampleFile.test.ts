import { describe, expect, test } from "vitest";
import { addMissingKeys, compareWithExample, exampleFileOf } from "@/lib/exampleFile";
import { textLines, joinLines } from "@/lib/lineModel";
import { readLines, valueMap } from "@/lib/reading/reading";
import { diffValues } from "@/state/selectors";
import { fileRef } from "@/test/fixtures";

const lines = (text: string) => textLines(text);

describe("exampleFileOf", () => {
  const scan = [
    fileRef("/p/api/.env"),
    fileRef("/p/api/.env.dist"),
    fileRef("/p/api/.env.sample"),
    fileRef("/p/web/.env"),
    fileRef("/p/web/.env.example"),
    fileRef("/p/other/.env.template"),
  ];

  test.each([
    ["the first name of the lookup order wins", "/p/api/.env", "/p/api/.env.sample"],
    ["only files of the same folder count", "/p/web/.env", "/p/web/.env.example"],
    ["a folder without one gives none", "/p/lone/.env", null],
    ["an example file has none of its own", "/p/api/.env.dist", null],
    ["names are exact", "/p/other/.env.local", "/p/other/.env.template"],
  ])("%s", (_name, path, expected) => {
    expect(exampleFileOf(fileRef(path), scan)?.absolutePath ?? null).toBe(expected);
  });

  test("case matters in the names", () => {
    expect(exampleFileOf(fileRef("/q/.env"), [fileRef("/q/.env.Example")])).toBeNull();
  });
});

describe("compareWithExample", () => {
  test.each<[string, string, string, string[], string[]]>([
    ["all match, in any order", "B=1\nA=2", "A=\nB=", [], []],
    ["missing in example order, extra in file order", "Z=1\nA=1\nY=1", "C=\nA=\nB=", ["C", "B"], ["Z", "Y"]],
    ["keys are case-sensitive", "api_key=1", "API_KEY=", ["API_KEY"], ["api_key"]],
    ["a duplicated key counts once", "X=1\nX=2\nA=1", "A=\nM=\nM=", ["M"], ["X"]],
    ["comments and unknown lines are not keys", "# A=1\nnot a line", "A=", ["A"], []],
    ["export does not change the key", "export A=1", "A=", [], []],
    ["keys the loader reads that the line model does not", "A.B=1\nC: 2", "A.B=\nC=\nD-E=", ["D-E"], []],
  ])("%s", (_name, file, example, missing, extra) => {
    expect(compareWithExample(lines(file), lines(example), "node")).toEqual({ missing, extra });
  });

  test("each file is read as the project's loader reads it", () => {
    // Python skips "A: 1"; Node reads it.
    expect(compareWithExample(lines("A: 1"), lines("A="), "python").missing).toEqual(["A"]);
    expect(compareWithExample(lines("A: 1"), lines("A="), "node").missing).toEqual([]);
  });
});

describe("addMissingKeys", () => {
  test("appends after the last variable, in the example's order, with value and export", () => {
    const base = lines("# app\nA=1\n# trailing note\n");
    const example = lines("export C=see docs\nA=x\nB=\nC=last wins\nexport D=4");
    const next = addMissingKeys(base, example, "node");
    expect(joinLines(next)).toBe("# app\nA=1\nC=last wins\nB=\nexport D=4\n# trailing note\n");
    // Lines already there stay the same records; the new ones are plain edits.
    expect(next[1]).toBe(base[1]);
    expect(diffValues(valueMap(readLines(base, "node")), valueMap(readLines(next, "node")))).toEqual([
      { key: "B", change: "added", after: "" },
      { key: "C", change: "added", after: "last wins" },
      { key: "D", change: "added", after: "4" },
    ]);
  });

  test("values are written as the table writes them: quoted where a bare value would read differently", () => {
    const example = lines('A="p#ss word"\nB="multi\nline"\nC=plain # note');
    expect(joinLines(addMissingKeys(lines(""), example, "node"))).toBe(
      "\nA='p#ss word'\nB=\"multi\nline\"\nC=plain",
    );
  });

  test("a file without variables gets them at its end; the input is left alone", () => {
    const base = Object.freeze(lines("# nothing yet")) as string[];
    expect(joinLines(addMissingKeys(base, lines("export A=1\nB=2"), "node"))).toBe("# nothing yet\nexport A=1\nB=2");
  });
});
