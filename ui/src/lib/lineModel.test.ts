import { describe, expect, test } from "vitest";
import { parseRawText, parseText, reparseText, serializeLines } from "@/lib/lineModel";
import type { EnvLine } from "@/lib/types";

const kv = (key: string, value: string, raw?: string | null, hasExport = false): EnvLine =>
  raw === undefined ? { kind: "kv", key, value, hasExport } : { kind: "kv", key, value, hasExport, raw };

describe("serializeLines", () => {
  test.each<[string, EnvLine[], string]>([
    ["empty list", [], ""],
    ["blank writes the blanks it holds", [{ kind: "blank", raw: "   " }], "   "],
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
    ["whitespace-only is blank, keeping its text", " \t\u3000\u00a0\ufeff", [{ kind: "blank", raw: " \t\u3000\u00a0\ufeff" }]],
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
