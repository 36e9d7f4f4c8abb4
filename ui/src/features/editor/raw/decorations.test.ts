import { describe, expect, test, vi } from "vitest";
import { SearchQuery, findNext, replaceNext, setSearchQuery } from "@codemirror/search";
import { EditorSelection, EditorState } from "@codemirror/state";
import { Decoration, EditorView, runScopeHandlers } from "@codemirror/view";
import { clearSpan } from "@/features/editor/raw/clearLines";
import { MASK_TEXT, buildRawDecorations, unknownLineTitle, valuesHidden } from "@/features/editor/raw/decorations";
import { readingLoader } from "@/features/editor/raw/editorReading";
import { rawEditorExtensions, rawEditorSettings } from "@/features/editor/raw/RawTextEditor";
import { LOADERS, type LoaderId } from "@/lib/reading/reading";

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
      clearSpan,
    ],
  });
}

/** `state` after the cursor moved to `at` (a move that is no edit). */
const movedTo = (state: EditorState, at: number) => state.update({ selection: EditorSelection.cursor(at) }).state;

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
    // A selection within the line shows it; one over several lines shows none.
    const within = stateOf(TEXT, true).update({ selection: EditorSelection.range(onPass - 2, onPass + 3) }).state;
    expect(masks(drawn(within, true)).map((part) => part.as)).toEqual(["mask", "value"]);
    const all = stateOf(TEXT, true).update({ selection: EditorSelection.range(0, TEXT.length) }).state;
    expect(masks(drawn(all, true)).map((part) => part.as)).toEqual(["mask", "mask"]);
  });

  test("a value over several lines is shown or hidden as a whole, as far as it reached before the edit", () => {
    // Go reads a quoted value on to the next quote.
    const text = 'A=1\nKEY="l1\nl2\nl3"\nB="2"';
    const onSecond = movedTo(stateOf(text, true, 0, "go"), text.indexOf("l2"));
    expect(masks(drawn(onSecond, true))).toEqual([
      { text: "1", as: "mask" },
      { text: '"l1', as: "value" },
      { text: "l2", as: "value" },
      { text: 'l3"', as: "value" },
      { text: '"2"', as: "mask" },
    ]);
    expect(masks(drawn(stateOf(text, true, 0, "go"), true)).map((part) => part.as)).toEqual(["value", "mask", "mask", "mask", "mask"]);
    // The closing quote deleted: the value now takes in B's line, which stays hidden...
    const closing = text.indexOf('3"') + 1;
    const unclosed = onSecond.update({ changes: { from: closing, to: closing + 1 } }).state;
    expect(masks(drawn(unclosed, true)).map((part) => [part.text, part.as])).toEqual([
      ["1", "mask"],
      ['"l1', "value"],
      ["l2", "value"],
      ["l3", "value"],
      ['B="2"', "mask"],
    ]);
    // ...until the cursor comes to the value's lines again.
    expect(masks(drawn(movedTo(unclosed, 5), true)).at(-1)).toEqual({ text: 'B="', as: "value" });
  });

  test("a line of several assignments: keys stay keys, all else after the first value is hidden but a comment at its end", () => {
    const parts = (text: string, loader: LoaderId) =>
      drawn(stateOf(text, true, 0, loader)).map((part) => `${part.as}:${part.text}`);
    expect(parts('export A="s1" B=s2 #note', "shell")).toEqual([
      "export:export ",
      "key:A",
      "equals:=",
      'mask:"s1"',
      "key:B",
      "equals:=",
      "mask:s2",
      "comment:#note",
    ]);
    expect(parts("A=s1; export B=s2", "shell")).toEqual(["key:A", "equals:=", "mask:s1;", "export:export ", "key:B", "equals:=", "mask:s2"]);
    expect(parts('A="s1" export B=s2', "compose")).toEqual(["key:A", "equals:=", 'mask:"s1"', "export:export ", "key:B", "equals:=", "mask:s2"]);
    for (const loader of ["go", "compose"] as const) {
      expect(parts('PASSWORD="abc"defsecret # x', loader)).toEqual(["key:PASSWORD", "equals:=", 'mask:"abc"defsecret # x']);
    }
    // Shown: the same parts coloured, the text after a closing quote left as it is.
    const shown = drawn(stateOf('A="s1" B=s2 #note', false, 0, "shell")).map((part) => `${part.as}:${part.text}`);
    expect(shown).toEqual(["key:A", "equals:=", 'value:"s1"', "key:B", "equals:=", "value:s2", "comment:#note"]);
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

// Each case on a real editor, for every loader's reading: the user's steps
// with values hidden (the editor has the focus, the cursor on line 1), then
// nothing that should stay hidden is drawn, put into the search field or
// announced to a screen reader.
interface MaskingCase {
  name: string;
  text: string;
  act?: (view: EditorView, edits: readonly string[]) => void | Promise<void>;
  secrets: string[];
  /** Drawn all the same: the keys, the cursor's line. */
  drawn: string[];
  announced?: string;
  then?: (view: EditorView) => void;
}

const ctrl = (view: EditorView, key: string) =>
  expect(runScopeHandlers(view, new KeyboardEvent("keydown", { key, ctrlKey: true }), "editor")).toBe(true);
const search = (view: EditorView, query: string, replace = "") =>
  view.dispatch({ effects: setSearchQuery.of(new SearchQuery({ search: query, replace })) });
const SEARCHED = "# env\nA=alpha_secret\nB=beta_secret\nC=alpha_other";

const MASKING_CASES: MaskingCase[] = [
  { name: "two assignments after a quote", text: '# env\nA="s3cr1" B=topsecret', secrets: ["s3cr1", "topsecret"], drawn: [`A=${MASK_TEXT}`] },
  { name: "two assignments after export", text: "# env\nexport A=s3cr1 B=topsecret", secrets: ["s3cr1", "topsecret"], drawn: [`export A=${MASK_TEXT}`] },
  { name: "two commands", text: "# env\nA=s3cr1; B=topsecret", secrets: ["s3cr1", "topsecret"], drawn: [`A=${MASK_TEXT}`] },
  { name: "text after a closing quote", text: '# env\nPASSWORD="abc"defsecret', secrets: ["abc", "defsecret"], drawn: [`PASSWORD=${MASK_TEXT}`] },
  {
    name: "an opening quote typed above secret lines",
    text: 'C=plain\nD=topsecret_d\nE="ysecret"',
    act: async (view, edits) => {
      view.dispatch({ selection: { anchor: 2 } });
      view.dispatch({ changes: { from: 2, insert: '"' }, selection: { anchor: 3 }, userEvent: "input.type" });
      // Typing is read after the frame, then drawn again.
      await vi.waitFor(() => expect(edits).toHaveLength(1));
      await new Promise((done) => setTimeout(done, 0));
    },
    secrets: ["topsecret_d", "ysecret"],
    drawn: ['C="plain'],
  },
  { name: "select all", text: "# env\nA=s3cr1\nB=topsecret", act: (view) => ctrl(view, "a"), secrets: ["s3cr1", "topsecret"], drawn: [`B=${MASK_TEXT}`] },
  {
    name: "select all, then the search panel",
    text: "# env\nA=s3cr1\nB=topsecret",
    act: (view) => {
      ctrl(view, "a");
      ctrl(view, "f");
    },
    secrets: ["s3cr1", "topsecret"],
    drawn: [`B=${MASK_TEXT}`],
    then: (view) => expect(view.dom.querySelector<HTMLInputElement>(".cm-search input[main-field]")?.value).toBe(""),
  },
  {
    name: "steps to the next match",
    text: SEARCHED,
    act: (view) => {
      search(view, "alpha");
      findNext(view);
      findNext(view);
    },
    secrets: ["alpha_secret", "beta_secret"],
    drawn: ["C=alpha_other"],
    announced: "Match 2 of 2, line 4",
    then: (view) => expect(view.state.selection.main.from).toBe(SEARCHED.lastIndexOf("alpha")),
  },
  {
    name: "a replace",
    text: SEARCHED,
    act: (view) => {
      search(view, "alpha", "omega");
      findNext(view);
      replaceNext(view);
    },
    secrets: ["omega_secret", "alpha_secret", "beta_secret"],
    drawn: ["C=alpha_other"],
    announced: "replaced match on line 2.Match 1 of 1, line 4",
  },
];

describe("raw editor with values hidden", () => {
  // Go reads a quoted value on to the next quote.
  const VALUE_OVER_LINES = 'A=1\nKEY="l1\nl2\nl3"\nB=2';
  const ON_VALUE = VALUE_OVER_LINES.indexOf("l2");
  test.each([
    ["the page focuses it, the cursor placed (a problem's line opened)", ON_VALUE, (view: EditorView) => view.focus()],
    [
      "a click on the cursor's line focuses it",
      ON_VALUE + 1,
      (view: EditorView) => {
        view.focus();
        view.dispatch({ selection: { anchor: ON_VALUE + 1 }, userEvent: "select.pointer" });
      },
    ],
  ])("%s: the cursor stays where it was put, its whole value in clear", async (_name, cursor, focus) => {
    const parent = document.body.appendChild(document.createElement("div"));
    const view = new EditorView({
      parent,
      state: EditorState.create({
        doc: VALUE_OVER_LINES,
        selection: { anchor: ON_VALUE },
        extensions: rawEditorExtensions(() => undefined, () => undefined, rawEditorSettings(true, "go", "Raw text", "", {})),
      }),
    });
    try {
      focus(view);
      // The selection changes that focusing makes are reported a task later.
      await new Promise((done) => setTimeout(done, 0));
      expect(view.state.selection.main.head).toBe(cursor);
      expect(view.contentDOM.textContent).toBe(`A=${MASK_TEXT}KEY="l1l2l3"B=${MASK_TEXT}`);
    } finally {
      view.destroy();
      parent.remove();
    }
  });

  test.each(MASKING_CASES.flatMap((masking) => LOADERS.map(({ id }) => [masking.name, id, masking] as const)))(
    "%s (%s): nothing hidden drawn or said",
    async (_name, loader, masking) => {
      const edits: string[] = [];
      const parent = document.body.appendChild(document.createElement("div"));
      const view = new EditorView({
        parent,
        state: EditorState.create({
          doc: masking.text,
          extensions: rawEditorExtensions(
            (edited) => edits.push(edited),
            () => undefined,
            rawEditorSettings(true, loader, "Raw text", "", {}),
          ),
        }),
      });
      try {
        view.focus();
        await masking.act?.(view, edits);
        const drawn = view.contentDOM.textContent;
        const fields = [...view.dom.querySelectorAll("input")].map((input) => input.value);
        const announced = view.dom.querySelector(".cm-announced")?.textContent ?? "";
        for (const secret of masking.secrets) {
          expect(drawn).not.toContain(secret);
          for (const field of fields) expect(field).not.toContain(secret);
          expect(announced).not.toContain(secret);
        }
        for (const part of masking.drawn) expect(drawn).toContain(part);
        if (masking.announced !== undefined) expect(announced).toBe(masking.announced);
        masking.then?.(view);
      } finally {
        view.destroy();
        parent.remove();
      }
    },
  );
});

test("the mask is eight dots, whatever the length of the value", () => {
  expect(MASK_TEXT).toBe("••••••••");
});
