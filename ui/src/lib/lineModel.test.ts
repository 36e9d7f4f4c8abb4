import { describe, expect, test } from "vitest";
import { joinLines, linesOfText, relinesText, textLines } from "@/lib/lineModel";

describe("textLines", () => {
  test.each<[string, string, string[]]>([
    ["empty text is one empty line", "", [""]],
    ["final line feed gives an empty line", "A=1\n", ["A=1", ""]],
    ["CRLF line ends are cut as line feeds", "A=1\r\nB=2", ["A=1", "B=2"]],
    ["every carriage return at a line's end goes, as the core cuts", "A=1\r\r\nB=2\r", ["A=1", "B=2"]],
    ["a lone carriage return inside a line stays", "A=1\rB=2", ["A=1\rB=2"]],
    ["blank lines keep their blanks", "A=1\n   \n\t\u00a0\nB=2\n", ["A=1", "   ", "\t\u00a0", "B=2", ""]],
    ["U+2028 and U+2029 do not cut a line", "A=x\u2028y\u2029z", ["A=x\u2028y\u2029z"]],
  ])("%s", (_name, text, lines) => {
    expect(textLines(text)).toStrictEqual(lines);
  });

  test("text without carriage returns round-trips through the lines", () => {
    const text = "# head\n\n  \nexport  A = 1\nB=2\n  bad line\n";
    expect(joinLines(textLines(text))).toBe(text);
  });
});

describe("relinesText", () => {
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
  ])("%s: the lines of a whole cut", (_name, text) => {
    const edited = relinesText(text, linesOfText(BASE));
    expect(edited.lines).toStrictEqual(textLines(text));
    expect(edited.text).toBe(text);
  });
});
