// Reading only the lines an edit touched must give exactly what reading the
// whole text again gives, whatever the edit and the loader.

import { describe, expect, test } from "vitest";
import { textLines } from "@/lib/lineModel";
import { LOADERS, readAfterEdit, readLines, readText } from "@/lib/reading/reading";
import { seededRandom } from "@/test/random";

const LINES = [
  "A=1", "B='two words'", 'C="x"', "export D = 4 # note", "", "# comment", "E=", 'F="l1', 'l2"', "G='a", "b'",
  "H=foo#bar", "I: 1", "J-K=1", "L M=1", "bare", 'N="x"y', "O=a\\", "P=$HOME", "  \"q\"", "R=`x`", "S=${A}",
];
const EDITS = ["", "x", " ", "#", "'", '"', "=", "\\", "$", "A=2", "Z=z", "\n", "\nNEW=1", "é"];

describe("readAfterEdit", () => {
  test("equals a whole reading after random edits, for every loader", () => {
    const random = seededRandom(4242);
    for (let round = 0; round < 2000; round++) {
      const lines = Array.from({ length: 2 + random.int(8) }, () => random.pick(LINES));
      const before = lines.join("\n");
      // Replace a random stretch inside one line, or whole lines.
      const line = random.int(lines.length);
      const text = lines[line]!;
      const at = random.int(text.length + 1);
      const cut = random.int(Math.min(3, text.length - at) + 1);
      const inserted = random.pick(EDITS);
      const edited = [...lines];
      edited[line] = text.slice(0, at) + inserted + text.slice(at + cut);
      const after = edited.join("\n");
      const newLast = line + inserted.split("\n").length - 1;
      for (const { id } of LOADERS) {
        const old = readText(before, id);
        const context = `${id}: ${JSON.stringify(before)} -> ${JSON.stringify(after)}`;
        expect(readAfterEdit(old, after, line, line, newLast), context).toEqual(readText(after, id));
      }
    }
  });

  test("an ordinary edit reads only the lines it touched: what lies before it is kept as it was", () => {
    const text = Array.from({ length: 2000 }, (_, n) => `KEY_${n}="value ${n}" # note`).join("\n");
    for (const { id } of LOADERS) {
      const old = readText(text, id);
      const edited = text.replace('KEY_1000="value 1000"', 'KEY_1000="value 1000 and more"');
      const after = readAfterEdit(old, edited, 1000, 1000, 1000);
      expect(after, id).toEqual(readText(edited, id));
      expect(after.variables[999], id).toBe(old.variables[999]);
      expect(after.variables[1000]!.value, id).toBe("value 1000 and more");
    }
  });
});

describe("readLines", () => {
  test("after an edit of the page's lines (untouched records kept) equals a whole reading, for every loader", () => {
    const random = seededRandom(77);
    let lines = textLines(Array.from({ length: 12 }, () => random.pick(LINES)).join("\n"));
    for (let round = 0; round < 400; round++) {
      // Replace, insert or remove a line or two, keeping every other record.
      const at = random.int(lines.length);
      const removed = random.int(Math.min(2, lines.length - at) + 1);
      const added = textLines(random.pick(LINES) + random.pick(EDITS));
      lines = [...lines.slice(0, at), ...added, ...lines.slice(at + removed)];
      const text = lines.join("\n");
      for (const { id } of LOADERS) expect(readLines(lines, id), `${id}: ${JSON.stringify(text)}`).toEqual(readText(text, id));
    }
  });
});
