import { describe, expect, test } from "vitest";
import { EditorSelection, EditorState } from "@codemirror/state";
import { Decoration, EditorView } from "@codemirror/view";
import { MASK_TEXT, buildRawDecorations, unknownLineTitle, valuesHidden } from "@/features/editor/raw/decorations";
import { rawEditorExtensions, rawEditorSettings } from "@/features/editor/raw/RawTextEditor";

type Drawn = { text: string; as: string; title?: string };

const TITLE = "Not a variable, comment or blank line.";
const COLOURED = ["comment", "export", "key", "equals", "value"] as const;

// What a decoration draws, told by comparing it with the ones the editor
// makes: a class of the line model's colouring, the underline, or the mask.
function drawnAs(value: Decoration): Omit<Drawn, "text"> {
  if (value.point) return { as: "mask" };
  const coloured = COLOURED.find((name) => value.eq(Decoration.mark({ class: `cm-env-${name}` })));
  if (coloured) return { as: coloured };
  if (value.eq(Decoration.mark({ class: "cm-env-unknown", attributes: { title: TITLE } }))) {
    return { as: "unknown", title: TITLE };
  }
  throw new Error("a decoration this test does not know");
}

// Each decoration as the text it covers and what it draws.
function drawn(state: EditorState): Drawn[] {
  const out: Drawn[] = [];
  buildRawDecorations(state).between(0, state.doc.length, (from, to, value: Decoration) => {
    out.push({ text: state.sliceDoc(from, to), ...drawnAs(value) });
  });
  return out;
}

function stateOf(doc: string, hidden: boolean, cursor = 0): EditorState {
  return EditorState.create({
    doc,
    selection: EditorSelection.cursor(cursor),
    extensions: [
      EditorState.lineSeparator.of("\n"),
      valuesHidden.of(hidden),
      unknownLineTitle.of(TITLE),
    ],
  });
}

const TEXT = "# db\nexport  DB_HOST = localhost\n\nnot a line\nEMPTY=\nDB_PASS=hunter2";

describe("raw editor decorations", () => {
  test("with values shown: every part coloured, unknown lines underlined with their tooltip", () => {
    expect(drawn(stateOf(TEXT, false))).toEqual([
      { text: "# db", as: "comment" },
      { text: "export  ", as: "export" },
      { text: "DB_HOST", as: "key" },
      { text: "=", as: "equals" },
      { text: "localhost", as: "value" },
      { text: "not a line", as: "unknown", title: "Not a variable, comment or blank line." },
      { text: "EMPTY", as: "key" },
      { text: "=", as: "equals" },
      { text: "DB_PASS", as: "key" },
      { text: "=", as: "equals" },
      { text: "hunter2", as: "value" },
    ]);
  });

  test("with values hidden: every value masked but on the cursor's line", () => {
    const onPass = TEXT.indexOf("hunter2") + 2;
    const values = (state: EditorState) => drawn(state).filter((part) => part.as === "mask" || part.as === "value");
    expect(values(stateOf(TEXT, true, 0))).toEqual([
      { text: "localhost", as: "mask" },
      { text: "hunter2", as: "mask" },
    ]);
    expect(values(stateOf(TEXT, true, onPass))).toEqual([
      { text: "localhost", as: "mask" },
      { text: "hunter2", as: "value" },
    ]);
    // A selection across lines shows every line it touches.
    const across = stateOf(TEXT, true).update({ selection: EditorSelection.range(10, onPass) }).state;
    expect(values(across).map((part) => part.as)).toEqual(["value", "value"]);
  });

  test("lines are classified as the line model does, a CR before LF belonging to the separator", () => {
    const kinds = (doc: string) => drawn(stateOf(doc, false)).map((part) => part.as);
    expect(kinds("A=1\r\nB=2")).toEqual(["key", "equals", "value", "key", "equals", "value"]);
    expect(kinds("A=1\r")).toEqual(["unknown"]); // no line feed after it: part of the line
    expect(kinds("A=1\rB=2")).toEqual(["unknown"]);
    expect(kinds("\ufeffKEY=1")).toEqual(["key", "equals", "value"]);
    expect(kinds("  ; note")).toEqual(["comment"]);
    expect(kinds("1A=x")).toEqual(["unknown"]);
  });
});

describe("raw editor text", () => {
  test("holds the text exactly and hands every edit on whole and unchanged", () => {
    const edits: string[] = [];
    const text = "A=1\r\nB=2\rC\n\n\u2028x\r";
    const view = new EditorView({
      state: EditorState.create({
        doc: text,
        extensions: rawEditorExtensions((edited) => edits.push(edited), rawEditorSettings(true, "Raw text", "", {})),
      }),
    });
    try {
      expect(view.state.doc.toString()).toBe(text);
      view.dispatch({ changes: { from: text.length, insert: "\r\nD=4" }, userEvent: "input.type" });
      expect(edits).toEqual([`${text}\r\nD=4`]);
      expect(view.contentDOM).toHaveAttribute("role", "textbox");
      expect(view.contentDOM).toHaveAttribute("aria-label", "Raw text");
      // Drawn masked away from the cursor (which stayed on the first line).
      expect(view.contentDOM.textContent).toContain(`D=${MASK_TEXT}`);
      expect(view.contentDOM.textContent).toContain("A=1");
    } finally {
      view.destroy();
    }
  });
});

test("the mask is six dots", () => {
  expect(MASK_TEXT).toBe("••••••");
});
