import { parse } from "dotenv";
import { describe, expect, test } from "vitest";
import { textLines, joinLines } from "@/lib/lineModel";
import { LOADERS, readLines, readText, valueMap, type LoaderId } from "@/lib/reading/reading";
import { addVariable, CHECKED_LOADERS, removeKey, renameKey, setValue } from "@/lib/reading/writeBack";
import { seededRandom } from "@/test/random";

// Frozen: an edit that changed its input instead of making new lines would throw.
const lines = (text: string) => {
  const parsed = textLines(text);
  parsed.forEach((line) => Object.freeze(line));
  return Object.freeze(parsed) as string[];
};
const written = (text: string, key: string, value: string, loader: LoaderId = "node") => {
  const result = setValue(lines(text), key, value, loader);
  return result && { text: joinLines(result.lines), portable: result.portable };
};
const valueOf = (text: string, key: string, loader: LoaderId) => valueMap(readLines(lines(text), loader)).get(key);

describe("writing a value back", () => {
  test.each([
    // What the user typed, and the line it becomes.
    ["p#ss word", "A='p#ss word'"],
    ["a # b", "A='a # b'"],
    [" lead", "A=' lead'"],
    ["trail ", "A='trail '"],
    ["plain-value_1", "A=plain-value_1"],
    ["", "A="],
    ["pa$word", "A='pa$word'"],
    ["it's", "A=it's"],
    ["l1\nl2", 'A="l1\nl2"'],
    ['say "hi"', 'A=say "hi"'],
    ['"quoted"', "A='\"quoted\"'"],
  ])("%j is written so every loader reads it back: %j", (value, line) => {
    expect(written("A=old", "A", value)).toEqual({ text: line, portable: true });
    expect(parse(line).A).toBe(value);
  });

  test("everything on the line outside the value stays: export, spacing, the inline comment; other lines keep their bytes", () => {
    const text = "# head\r\n  export  A = old # keep me\nB=  x  \n";
    const input = lines(text);
    const result = setValue(input, "A", "new value", "node")!;
    expect(joinLines(result.lines)).toBe("# head\n  export  A = new value # keep me\nB=  x  \n");
    // The shell needs quotes around a blank.
    expect(written("A=old # c", "A", "new value", "shell")?.text).toBe("A='new value' # c");
    // The lines not written are the very same records.
    expect([result.lines[0], result.lines[2], result.lines[3]]).toEqual([input[0], input[2], input[3]]);
    expect(result.lines[2]).toBe(input[2]);
    // A comment written right after the value gets the blank that makes it a comment everywhere.
    expect(written("A=foo#bar", "A", "x")?.text).toBe("A=x #bar");
  });

  test("a value keeps its quote style while that style still reads back", () => {
    expect(written('A="old"', "A", "new")?.text).toBe('A="new"');
    expect(written("A='old'", "A", "new")?.text).toBe("A='new'");
    // Double quotes would expand "$" for Python, Go and Compose: single quotes instead.
    expect(written('A="old"', "A", "a$b")?.text).toBe("A='a$b'");
  });

  test("a multi-line value is replaced whole, with every line of it", () => {
    const text = 'A=1\nKEY="-----BEGIN\nabc\n-----END"\nB=2';
    expect(written(text, "KEY", "new")?.text).toBe('A=1\nKEY="new"\nB=2');
    expect(written(text, "KEY", "x\ny")?.text).toBe('A=1\nKEY="x\ny"\nB=2');
  });

  test("a key set on several lines gets the value on all of them; removing it removes every line", () => {
    const text = "A=1\nB=2\nA='x\ny'\n";
    expect(written(text, "A", "z")?.text).toBe("A=z\nB=2\nA='z'\n");
    expect(joinLines(removeKey(lines(text), "A", "node"))).toBe("B=2\n");
  });

  test("when no form reads back everywhere, the project's loader decides and the write says so", () => {
    // Python expands ${...} even in single quotes; Node never does.
    expect(written("A=1", "A", "${HOME}/x")).toEqual({ text: "A=${HOME}/x", portable: false });
    // Blanks at the ends and both quote characters: no form every loader reads.
    const mixed = ` it's "x" `;
    const result = written("A=1", "A", mixed);
    expect(result?.portable).toBe(false);
    expect(parse(result!.text).A).toBe(mixed);
  });

  test("a value the project's loader cannot read back at all is not written", () => {
    // godotenv trims every quote character from both ends of a quoted value.
    expect(setValue(lines("A=1"), "A", `'"`, "go")).toBeNull();
  });

  test("adding puts the new line after the last variable, written like any value", () => {
    const added = addVariable(lines("A=1\n# end\n"), "NEW_KEY", "two words", "shell");
    expect(joinLines(added!.lines)).toBe("A=1\nNEW_KEY='two words'\n# end\n");
    expect(joinLines(addVariable(lines("# only"), "K", "v", "node", true)!.lines)).toBe("# only\nexport K=v");
  });

  test.each(LOADERS.map(({ id }) => id))("the reading an edit leaves is the reading of its text (%s)", (loader) => {
    const text = "# head\nA=1\nKEY=\"l1\nl2\"\nA=2\n\nB=x # c";
    const check = (next: readonly string[]) =>
      expect(readLines(next, loader)).toEqual(readText(joinLines(next), loader));
    check(setValue(lines(text), "A", "new", loader)!.lines);
    check(setValue(lines(text), "KEY", "x\ny\nz", loader)!.lines);
    check(removeKey(lines(text), "A", loader));
    check(removeKey(lines(text), "B", loader));
    check(renameKey(lines(text), "KEY", "PEM", loader));
    check(addVariable(lines(text), "NEW_KEY", "value", loader)!.lines);
    check(addVariable(lines("# only"), "NEW_KEY", "value", loader)!.lines);
  });

  test("renaming renames every assignment and leaves values as written", () => {
    const text = "export  A = 'x' # c\nA=\"l1\nl2\"\nB=1";
    expect(joinLines(renameKey(lines(text), "A", "Z", "node"))).toBe("export  Z = 'x' # c\nZ=\"l1\nl2\"\nB=1");
  });

  test("random values written by the table read back unchanged, or carry the warning", () => {
    const random = seededRandom(17);
    const pieces = ["a", "Z", "0", " ", "  ", "#", " #", "'", '"', "`", "\\", "\\n", "$", "${A}", "$(x)", "\n", "\t", "é", "日本", "=", ":"];
    const bases = ["A=old", "export A = 'old' # c", 'A="old"', "A=old#c"];
    for (let round = 0; round < 300; round++) {
      let value = "";
      const length = random.int(7);
      for (let n = 0; n < length; n++) value += random.pick(pieces);
      const base = random.pick(bases);
      for (const { id: loader } of LOADERS) {
        const result = setValue(lines(base), "A", value, loader);
        const context = `${JSON.stringify(value)} as ${loader} on ${JSON.stringify(base)}`;
        if (!result) {
          // Refused only where the loader has no way to hold the value: godotenv
          // trims quote characters off both ends, and Node has no escapes, so
          // it needs single quotes or backticks that the value lacks.
          const nodeQuotes = value.includes("'") && value.includes("`");
          expect(loader === "go" || (loader === "node" && nodeQuotes), context).toBe(true);
          continue;
        }
        const text = joinLines(result.lines);
        expect(valueOf(text, "A", loader), context).toBe(value);
        // The reading the edit left for its lines is the reading of their text.
        expect(readLines(result.lines, loader), context).toEqual(readText(text, loader));
        if (loader === "node" || result.portable) expect(parse(text).A, context).toBe(value);
        if (result.portable) {
          for (const other of CHECKED_LOADERS) expect(valueOf(text, "A", other), `${context}, read by ${other}`).toBe(value);
        }
      }
    }
  });
});
