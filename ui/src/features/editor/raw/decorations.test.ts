import { describe, expect, test, vi } from "vitest";
import { EditorSelection, EditorState } from "@codemirror/state";
import { Decoration, EditorView } from "@codemirror/view";
import {
  MASK_TEXT,
  buildRawDecorations,
  readingLoader,
  unknownLineTitle,
  valuesHidden,
} from "@/features/editor/raw/decorations";
import { rawEditorExtensions, rawEditorSettings } from "@/features/editor/raw/RawTextEditor";
import type { LoaderId } from "@/lib/reading/reading";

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
function drawn(state: EditorState, focused = false): Drawn[] {
  const out: Drawn[] = [];
  buildRawDecorations(state, focused).between(0, state.doc.length, (from, to, value: Decoration) => {
    out.push({ text: state.sliceDoc(from, to), ...drawnAs(value) });
  });
  return out;
}

function stateOf(doc: string, hidden: boolean, cursor = 0, loader: LoaderId = "node"): EditorState {
  return EditorState.create({
    doc,
    selection: EditorSelection.cursor(cursor),
    extensions: [
      EditorState.lineSeparator.of("\n"),
      valuesHidden.of(hidden),
      readingLoader.of(loader),
      unknownLineTitle.of(TITLE),
    ],
  });
}

const TEXT = "# db\nexport  DB_HOST = localhost\n\nnot a line\nEMPTY=\nDB_PASS=hunter2";
const masks = (parts: Drawn[]) => parts.filter((part) => part.as === "mask" || part.as === "value");

describe("raw editor decorations", () => {
  test("with values shown: every part coloured, unread lines underlined with their tooltip", () => {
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

  test("drawn from the loader's reading: a quoted value over several lines is one value, an inline comment a comment", () => {
    const text = 'KEY="-----BEGIN\nabc\n-----END" # pem\nA.B: 1\nC=x#y';
    expect(drawn(stateOf(text, false))).toEqual([
      { text: "KEY", as: "key" },
      { text: "=", as: "equals" },
      { text: '"-----BEGIN', as: "value" },
      { text: "abc", as: "value" },
      { text: '-----END"', as: "value" },
      { text: "# pem", as: "comment" },
      { text: "A.B", as: "key" },
      { text: ":", as: "equals" },
      { text: "1", as: "value" },
      { text: "C", as: "key" },
      { text: "=", as: "equals" },
      { text: "x", as: "value" },
      { text: "#y", as: "comment" },
    ]);
    // Python skips "A.B: 1" and keeps "#y" in the value.
    const python = drawn(stateOf(text, false, 0, "python"));
    expect(python).toContainEqual({ text: "A.B: 1", as: "unknown", title: TITLE });
    expect(python).toContainEqual({ text: "x#y", as: "value" });
  });

  test("with values hidden: everything masked until the editor has the focus, then the cursor's variable in clear", () => {
    const onPass = TEXT.indexOf("hunter2") + 2;
    // An editor that merely opened shows nothing, not even its first line.
    expect(masks(drawn(stateOf(TEXT, true, TEXT.indexOf("localhost"))))).toEqual([
      { text: "localhost", as: "mask" },
      { text: "hunter2", as: "mask" },
    ]);
    expect(masks(drawn(stateOf(TEXT, true, onPass), true))).toEqual([
      { text: "localhost", as: "mask" },
      { text: "hunter2", as: "value" },
    ]);
    // Select all: only the variable under the cursor (the selection's head) shows.
    const all = stateOf(TEXT, true).update({ selection: EditorSelection.range(0, TEXT.length) }).state;
    expect(masks(drawn(all, true)).map((part) => part.as)).toEqual(["mask", "value"]);
  });

  test("a value over several lines is shown or hidden as a whole", () => {
    const text = 'A=1\nKEY="l1\nl2\nl3"';
    const onSecond = text.indexOf("l2");
    expect(masks(drawn(stateOf(text, true, onSecond), true))).toEqual([
      { text: "1", as: "mask" },
      { text: '"l1', as: "value" },
      { text: "l2", as: "value" },
      { text: 'l3"', as: "value" },
    ]);
    expect(masks(drawn(stateOf(text, true, 0), true)).map((part) => part.as)).toEqual(["value", "mask", "mask", "mask"]);
  });

  test("hidden too: commented-out assignments and lines other loaders read as assignments", () => {
    const text = "# OLD_TOKEN=abc123\nA-B=secret\nC: hidden\n# just a note";
    const parts = drawn(stateOf(text, true, 0, "go"));
    expect(parts.filter((part) => part.as === "mask").map((part) => part.text)).toEqual(["abc123", "secret", "hidden"]);
    expect(parts).toContainEqual({ text: "# just a note", as: "comment" });
  });
});

describe("raw editor text", () => {
  test("holds the text exactly and hands every edit on whole and unchanged", () => {
    const edits: string[] = [];
    const text = "A=1\r\nB=2\rC\n\n\u2028x\r";
    const view = new EditorView({
      state: EditorState.create({
        doc: text,
        extensions: rawEditorExtensions((edited) => edits.push(edited), () => undefined, rawEditorSettings(true, "node", "Raw text", "", {})),
      }),
    });
    try {
      expect(view.state.doc.toString()).toBe(text);
      view.dispatch({ changes: { from: text.length, insert: "\r\nD=4" }, userEvent: "input.type" });
      expect(edits).toEqual([`${text}\r\nD=4`]);
      expect(view.contentDOM).toHaveAttribute("role", "textbox");
      expect(view.contentDOM).toHaveAttribute("aria-label", "Raw text");
      // Drawn masked: the editor does not have the focus.
      expect(view.contentDOM.textContent).toContain(`D=${MASK_TEXT}`);
      expect(view.contentDOM.textContent).toContain(`A=${MASK_TEXT}`);
    } finally {
      view.destroy();
    }
  });

  test("typing is shown at once and handed on after the frame, or as soon as the page asks", async () => {
    const edits: string[] = [];
    let handIn: (() => void) | null = null;
    const parent = document.body.appendChild(document.createElement("div"));
    const view = new EditorView({
      parent,
      state: EditorState.create({
        doc: "A=1\nB=2",
        selection: { anchor: 3 },
        extensions: rawEditorExtensions(
          (edited) => edits.push(edited),
          (given) => (handIn = given),
          rawEditorSettings(true, "node", "Raw text", "", {}),
        ),
      }),
    });
    const type = (at: number, text: string) =>
      view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: "input.type" });
    try {
      view.focus();
      expect(view.hasFocus).toBe(true);
      type(3, "x");
      expect(view.state.doc.toString()).toBe("A=1x\nB=2");
      expect(edits).toEqual([]);
      // The page acts on its state: the held edit is handed in first.
      handIn!();
      expect(edits).toEqual(["A=1x\nB=2"]);
      // Keystrokes that come fast are read in one go after the frame.
      type(4, "y");
      type(5, '"');
      await vi.waitFor(() => expect(edits).toEqual(["A=1x\nB=2", 'A=1xy"\nB=2']));
      handIn!();
      expect(edits).toHaveLength(2);
      // Leaving the editor reads what it holds before anything is drawn again.
      type(6, "z");
      view.contentDOM.blur();
      await vi.waitFor(() => expect(edits).toHaveLength(3));
      expect(edits[2]).toBe('A=1xy"z\nB=2');
      await vi.waitFor(() => expect(view.contentDOM.textContent).toBe(`A=${MASK_TEXT}B=${MASK_TEXT}`));
    } finally {
      view.destroy();
      parent.remove();
    }
  });
});

test("the mask is six dots", () => {
  expect(MASK_TEXT).toBe("••••••");
});
