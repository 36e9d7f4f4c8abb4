import { describe, expect, test } from "vitest";
import {
  diffLines,
  duplicateKeys,
  kvLines,
  kvMap,
  parseRawText,
  parseText,
  removeVariable,
  reparseText,
  serializeLines,
  upsertVariable,
} from "@/lib/lineModel";
import type { EnvLine } from "@/lib/types";

const kv = (key: string, value: string, raw?: string | null, hasExport = false): EnvLine =>
  raw === undefined ? { kind: "kv", key, value, hasExport } : { kind: "kv", key, value, hasExport, raw };

// Frozen inputs: any attempt to change them throws in strict-mode modules.
function frozen(lines: EnvLine[]): EnvLine[] {
  lines.forEach((line) => Object.freeze(line));
  return Object.freeze(lines) as EnvLine[];
}

describe("serializeLines", () => {
  test.each<[string, EnvLine[], string]>([
    ["empty list", [], ""],
    ["blank ignores a raw", [{ kind: "blank", raw: "   " } as EnvLine], ""],
    ["comment and unknown write raw", [{ kind: "comment", raw: "  # c" }, { kind: "unknown", raw: "??" }], "  # c\n??"],
    ["missing raw writes nothing", [{ kind: "unknown" } as EnvLine, { kind: "blank" }], "\n"],
    ["kv with raw keeps it", [kv("A", "1", "  A = 1")], "  A = 1"],
    ["kv without raw from fields", [kv("A", "1"), kv("B", " x ", null, true)], "A=1\nexport B= x "],
    ["kv with empty raw from fields", [kv("A", "1", "")], "A=1"],
    // what the core reads from "export  A = 1\r\n# c\r\n   \r\n"
    [
      "a file as read by the core",
      [kv("A", "1", "export  A = 1", true), { kind: "comment", raw: "# c" }, { kind: "blank" }, { kind: "blank" }],
      "export  A = 1\n# c\n\n",
    ],
  ])("%s", (_name, lines, text) => {
    expect(serializeLines(lines)).toBe(text);
  });
});

describe("parseRawText", () => {
  test.each<[string, string, EnvLine[]]>([
    ["empty text is one blank line", "", [{ kind: "blank" }]],
    ["final line feed gives a blank line", "A=1\n", [kv("A", "1", "A=1"), { kind: "blank" }]],
    ["CRLF separators", "A=1\r\nB=2", [kv("A", "1", "A=1"), kv("B", "2", "B=2")]],
    ["whitespace-only is blank", " \t\u3000\u00a0\ufeff", [{ kind: "blank" }]],
    ["comments keep the untrimmed line", "  # c\n;x", [{ kind: "comment", raw: "  # c" }, { kind: "comment", raw: ";x" }]],
    ["export with spacing", "export  A = 1 ", [kv("A", "1 ", "export  A = 1 ", true)]],
    ["export as a key", "export=1", [kv("export", "1", "export=1")]],
    ["export glued to the key", "exportA=1", [kv("exportA", "1", "exportA=1")]],
    ["empty value", "A = ", [kv("A", "", "A = ")]],
    ["value keeps = and #", "A==b # c", [kv("A", "=b # c", "A==b # c")]],
    ["key must not start with a digit", "1A=2", [{ kind: "unknown", raw: "1A=2" }]],
    ["export without assignment", "export A", [{ kind: "unknown", raw: "export A" }]],
    // where the page differs from the core's reader
    ["CR before CRLF stays in the line", "A=1\r\r\n", [{ kind: "unknown", raw: "A=1\r" }, { kind: "blank" }]],
    ["trailing CR without LF", "B=2\nA=1\r", [kv("B", "2", "B=2"), { kind: "unknown", raw: "A=1\r" }]],
    ["lone CR inside a line", "A=1\rB=2", [{ kind: "unknown", raw: "A=1\rB=2" }]],
    ["U+2028 in a value", "A=x\u2028y", [{ kind: "unknown", raw: "A=x\u2028y" }]],
    ["U+2029 in a value", "A=x\u2029y", [{ kind: "unknown", raw: "A=x\u2029y" }]],
    ["byte-order mark before a variable", "\ufeffKEY=1", [kv("KEY", "1", "\ufeffKEY=1")]],
    ["byte-order mark before a comment", "\ufeff# note", [{ kind: "comment", raw: "\ufeff# note" }]],
    ["U+0085 alone is not blank", "\u0085", [{ kind: "unknown", raw: "\u0085" }]],
    ["U+0085 is not whitespace around =", "A\u0085=1", [{ kind: "unknown", raw: "A\u0085=1" }]],
    ["other Unicode spaces are", "\u2003A\u202f=\u205f1", [kv("A", "1", "\u2003A\u202f=\u205f1")]],
  ])("%s", (_name, text, lines) => {
    expect(parseRawText(text)).toStrictEqual(lines);
  });

  test("text round-trips through parse and serialize when it has no CR", () => {
    const text = "# head\n\nexport  A = 1\nB=2\n  bad line\n";
    expect(serializeLines(parseRawText(text))).toBe(text);
  });
});

describe("reparseText", () => {
  const BASE = "# head\nA=1\nB=2\n\nC=3\nA=4\n";
  test.each([
    ["a character typed in a value", "# head\nA=12\nB=2\n\nC=3\nA=4\n"],
    ["a line added at the start", "X=0\n" + BASE],
    ["a line added at the end", BASE + "Z=9"],
    ["a line split in two", "# head\nA=1\nB=\n2\n\nC=3\nA=4\n"],
    ["two lines joined", "# head\nA=1B=2\n\nC=3\nA=4\n"],
    ["lines removed", "# head\nA=4\n"],
    ["a repeated line removed", "# head\nA=1\nB=2\n\nC=3\n"],
    ["everything removed", ""],
    ["CRLF line ends", BASE.replaceAll("\n", "\r\n")],
    ["unchanged", BASE],
  ])("%s: the lines of a full parse, unchanged lines kept as they were", (_name, text) => {
    const earlier = parseText(BASE);
    const edited = reparseText(text, earlier);
    expect(edited.lines).toStrictEqual(parseRawText(text));
    expect(edited.text).toBe(text);
    const kept = edited.lines.filter((line) => earlier.lines.includes(line)).length;
    const pieces = text.split(/\r?\n/);
    let same = 0;
    while (same < pieces.length && same < earlier.pieces.length && pieces[same] === earlier.pieces[same]) same++;
    expect(kept).toBeGreaterThanOrEqual(Math.min(same, edited.lines.length));
  });

  test("typing in one line of a long text parses that line alone", () => {
    const earlier = parseText(BASE);
    const edited = reparseText(BASE.replace("B=2", "B=23"), earlier);
    expect(edited.lines.map((line, index) => line === earlier.lines[index])).toEqual([
      true, true, false, true, true, true, true,
    ]);
  });
});

describe("kvMap", () => {
  test("last value wins, first position stays, other kinds ignored", () => {
    const map = kvMap(parseRawText("A=1\n# c\nB=2\nA=3\njunk"));
    expect([...map]).toEqual([
      ["A", "3"],
      ["B", "2"],
    ]);
  });
});

describe("diffLines", () => {
  const diff = (base: string, current: string) => diffLines(parseRawText(base), parseRawText(current));

  test.each<[string, string, string, ReturnType<typeof diffLines>]>([
    ["last value of a duplicate counts", "A=1\nA=2", "A=2", []],
    ["export prefix is not a change", "A=1", "export A=1", []],
    ["spacing around = is not a change", "A=1", "  A = 1", []],
    ["comments, blanks and order are not changes", "# a\nA=1\n\nB=2", "B=2\n# b\nA=1", []],
    ["a trailing space is", "A=1", "A=1 ", [{ key: "A", change: "updated", before: "1", after: "1 " }]],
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

  test("keys are compared exactly (case matters)", () => {
    const changes = diff("a=1", "A=1");
    expect(changes).toHaveLength(2);
    expect(changes).toContainEqual({ key: "a", change: "removed", before: "1" });
    expect(changes).toContainEqual({ key: "A", change: "added", after: "1" });
  });

  test("sorted alphabetically before case, not by code units", () => {
    const changes = diff("", "b=1\nDATABASE_URL=2\nA=3\napi_key=4\n_x=5");
    expect(changes.map((change) => change.key)).toEqual(["_x", "A", "api_key", "b", "DATABASE_URL"]);
  });

  test("the arguments are left alone", () => {
    const base = frozen(parseRawText("A=1\nB=2"));
    const current = frozen(parseRawText("A=2\nC=3"));
    expect(diffLines(base, current)).toHaveLength(3);
  });
});

describe("upsertVariable", () => {
  test("a changed line drops its raw and keeps export", () => {
    const lines = frozen(parseRawText("export  A = 1"));
    const next = upsertVariable(lines, "A", "2");
    expect(next).toStrictEqual([kv("A", "2", undefined, true)]);
    expect(serializeLines(next)).toBe("export A=2");
  });

  test("every line of a duplicated key changes; other records pass through by identity", () => {
    const lines = frozen(parseRawText("A=1\n# c\nB=2\nA=3"));
    const next = upsertVariable(lines, "A", "9");
    expect(serializeLines(next)).toBe("A=9\n# c\nB=2\nA=9");
    expect(next[1]).toBe(lines[1]);
    expect(next[2]).toBe(lines[2]);
    expect(next).not.toBe(lines);
  });

  test.each<[string, string, string]>([
    ["after the last variable, before trailing lines", "A=1\n", "A=1\nNEW_KEY=value\n"],
    ["before comments that follow the last variable", "A=1\nB=2\n# tail\n\n", "A=1\nB=2\nNEW_KEY=value\n# tail\n\n"],
    ["at the end without variables", "# c\n", "# c\n\nNEW_KEY=value"],
    ["into an empty document", "", "\nNEW_KEY=value"],
  ])("a new key goes %s", (_name, before, after) => {
    const lines = frozen(parseRawText(before));
    const next = upsertVariable(lines, "NEW_KEY", "value");
    expect(serializeLines(next)).toBe(after);
    expect(next.filter((line) => lines.includes(line))).toHaveLength(lines.length);
  });

  test("adding the same key twice adds one line", () => {
    const once = upsertVariable(parseRawText("A=1"), "NEW_KEY", "value");
    expect(serializeLines(upsertVariable(once, "NEW_KEY", "value"))).toBe("A=1\nNEW_KEY=value");
  });
});

describe("removeVariable", () => {
  test("drops every line of the key and keeps the rest by identity", () => {
    const lines = frozen(parseRawText("A=1\n# c\nB=2\nA=3\n"));
    const next = removeVariable(lines, "A");
    expect(serializeLines(next)).toBe("# c\nB=2\n");
    expect(next).toEqual([lines[1], lines[2], lines[4]]);
    next.forEach((line) => expect(lines).toContain(line));
  });
});

describe("kvLines and duplicateKeys", () => {
  test("kvLines keeps the variable records themselves, in order", () => {
    const lines = frozen(parseRawText("# c\nA=1\nbad\nB=2"));
    expect(kvLines(lines)).toEqual([lines[1], lines[3]]);
    expect(kvLines(lines)[0]).toBe(lines[1]);
  });

  test.each<[string, string[]]>([
    ["A,B,A,B,A", ["A", "B"]],
    ["A,B,B,A", ["B", "A"]],
    ["A,B,C", []],
  ])("keys %s", (keys, duplicates) => {
    const text = keys
      .split(",")
      .map((key, index) => `${key}=${index}`)
      .join("\n# gap\n");
    expect(duplicateKeys(parseRawText(text))).toEqual(duplicates);
  });
});
