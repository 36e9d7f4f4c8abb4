// The page's reading of Node's loader, checked against the loader itself
// (the `dotenv` package): on the shared table of cases and on random files
// made of the pieces env files are made of.

import { parse } from "dotenv";
import { describe, expect, test } from "vitest";
import { READING_CASES } from "@/test/readingCases";
import { readText, valueMap } from "@/lib/reading/reading";
import { seededRandom } from "@/test/random";

const ours = (text: string) => Object.fromEntries(valueMap(readText(text, "node")));

describe("Node's reading", () => {
  test.each(READING_CASES.filter((row) => row.expect.node).map((row) => [row.name, row] as const))(
    "%s: as the table says, and as dotenv reads it",
    (_name, row) => {
      expect(ours(row.text)).toEqual(parse(row.text));
      expect(ours(row.text)).toEqual(row.expect.node!.values);
    },
  );

  test("random files read as dotenv reads them", () => {
    const random = seededRandom(20261216);
    const keys = ["A", "B_2", "a.b", "x-y", "export C", "  D", "E F", "G:", "#H", "", "\uFEFFI"];
    const separators = ["=", " = ", "=  ", ": ", ":", " ="];
    const values = [
      "foo", "foo bar", " foo ", "foo#bar", "foo #bar", "foo\t#bar", "#foo", '"foo"', "'foo'", "`foo`",
      '"foo', "'foo", '"a\\nb"', "'a\\nb'", '"a\\"b"', "'it\\'s'", '"foo"bar', '"l1\nl2"', "'l1\nl2'", "a\\b",
      "${A}", "$(x)", "", "é ü 日本", '"#"', "'#' # c", '""', "''", "\\n",
    ];
    const lines = ["", "# comment", "   ", "just words", "=x"];
    for (let round = 0; round < 400; round++) {
      const parts: string[] = [];
      const count = 1 + random.int(6);
      for (let n = 0; n < count; n++) {
        parts.push(
          random.int(4) === 0
            ? random.pick(lines)
            : `${random.pick(keys)}${random.pick(separators)}${random.pick(values)}${random.int(5) === 0 ? " # note" : ""}`,
        );
      }
      const text = parts.join("\n");
      expect(ours(text), JSON.stringify(text)).toEqual(parse(text));
    }
  });

  // The quoted values' pattern is written otherwise than the loader's (for
  // speed): quotes, backslashes, comments and line ends in every order must
  // still give what the loader gives.
  test("random runs of quotes, backslashes and line ends read as dotenv reads them", () => {
    const random = seededRandom(20261217);
    // No carriage return: the page's lines never hold one at their end (the
    // loader would take "\r\n" inside quotes for one line end, the page's
    // text never has it).
    const pieces = ['"', "'", "`", "\\", "\n", "#", " ", "a", "=", "K="];
    for (let round = 0; round < 3000; round++) {
      let text = "K=";
      for (let n = random.int(14); n > 0; n--) text += random.pick(pieces);
      expect(ours(text), JSON.stringify(text)).toEqual(parse(text));
    }
  });
});
