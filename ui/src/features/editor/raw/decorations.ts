// What the raw editor draws over the text, from the project's loader's
// reading of it: the colour of each part (comment, "export", key, "=",
// value, an inline comment), a value spread over several lines coloured as
// one, a wavy underline under lines the loader does not read, and, while
// values are hidden, a mask over every value: of each variable, of each line
// some loader reads as one (`A: b`, `A-B=1`) and of commented-out
// assignments. Only the lines of the variable that holds the cursor of a
// focused editor show in clear. The text itself is never changed: all of it
// is decoration.
//
// The builder is pure (an EditorState, whether the editor has the focus and
// the ranges to cover in, a DecorationSet out), so it is tested without a
// laid-out view; the view plugin only calls it for the lines in view.

import { Facet, RangeSetBuilder, type EditorState, type Text } from "@codemirror/state";
import { Decoration, WidgetType, type DecorationSet } from "@codemirror/view";
import { at, readWholeText, type FileReading, type LoaderId } from "@/lib/reading/reading";

export const MASK_TEXT = "••••••";

/** Whether values are hidden; the last one given wins, hidden when none is. */
export const valuesHidden = Facet.define<boolean, boolean>({
  combine: (values) => (values.length === 0 ? true : values[values.length - 1]!),
});

/** The tooltip of an unrecognised line, in the page's language. */
export const unknownLineTitle = Facet.define<string, string>({
  combine: (values) => values[values.length - 1] ?? "",
});

/** The loader whose reading the editor shows; Node's when none is given. */
export const readingLoader = Facet.define<LoaderId, LoaderId>({
  combine: (values) => values[values.length - 1] ?? "node",
});

class MaskWidget extends WidgetType {
  eq(): boolean {
    return true;
  }
  toDOM(): HTMLElement {
    const span = document.createElement("span");
    span.className = "cm-env-masked";
    span.textContent = MASK_TEXT;
    return span;
  }
  // Clicks and selection on the mask go to the text under it.
  ignoreEvent(): boolean {
    return false;
  }
}

const mark = (name: string) => Decoration.mark({ class: `cm-env-${name}` });
const MARKS = {
  comment: mark("comment"),
  export: mark("export"),
  key: mark("key"),
  equals: mark("equals"),
  value: mark("value"),
};
const MASK = Decoration.replace({ widget: new MaskWidget() });

// A document's text as one string, made once per document: the reading, the
// decorations and the page all ask for it after each keystroke, and joining
// a long document's pieces is not free.
const texts = new WeakMap<Text, string>();

/** The whole text of `doc` (remembered: a document never changes). */
export function docText(doc: Text): string {
  let text = texts.get(doc);
  if (text === undefined) texts.set(doc, (text = doc.toString()));
  return text;
}

/** The reading of the editor's text by its loader. */
export function editorReading(state: EditorState): FileReading {
  return readWholeText(docText(state.doc), state.facet(readingLoader));
}

/**
 * Indexes (0-based) of the lines shown in clear while values are hidden: in
 * a focused editor, the lines of the variable that holds each cursor (each
 * selection's head), or that line alone when it holds no variable.
 */
export function clearLines(state: EditorState, reading: FileReading, focused: boolean): Set<number> {
  const lines = new Set<number>();
  if (!focused) return lines;
  for (const range of state.selection.ranges) {
    const line = state.doc.lineAt(range.head).number - 1;
    const read = reading.lines[line];
    if (read && (read.kind === "variable" || read.kind === "continuation")) {
      const variable = reading.variables[read.index]!;
      for (let n = variable.first; n <= variable.last; n++) lines.add(n);
    } else {
      lines.add(line);
    }
  }
  return lines;
}

// Where the value of a line some loader reads as an assignment starts: after
// "=" or after ": ". A commented-out assignment is one after its "#".
const ASSIGNMENT_VALUE = /^[\s\uFEFF]*(?:export\s+)?[^\s=:#][^=:]*?(?:\s*=\s*|:\s+)(?=\S)/;
const COMMENTED_VALUE = /^[\s\uFEFF]*#\s*(?:export\s+)?[A-Za-z_][\w.-]*\s*=\s*(?=\S)/;

/**
 * The decorations of the lines that touch `ranges` (the whole document when
 * none are given).
 */
export function buildRawDecorations(
  state: EditorState,
  focused: boolean,
  ranges: readonly { from: number; to: number }[] = [{ from: 0, to: state.doc.length }],
): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  const reading = editorReading(state);
  const hidden = state.facet(valuesHidden);
  const clear = hidden ? clearLines(state, reading, focused) : null;
  const unknown = Decoration.mark({
    class: "cm-env-unknown",
    attributes: { title: state.facet(unknownLineTitle) },
  });
  const doc = state.doc;
  let nextLine = 1;
  for (const { from, to } of ranges) {
    let number = Math.max(doc.lineAt(from).number, nextLine);
    const last = doc.lineAt(to).number;
    for (; number <= last; number++) {
      const line = doc.line(number);
      const index = number - 1;
      const masked = clear !== null && !clear.has(index);
      // Offsets of the reading are those of the text: the line starts where the editor's does.
      const start = line.from;
      const end = line.to;
      const read = reading.lines[index];
      if (!read) continue;
      switch (read.kind) {
        case "blank":
          break;
        case "comment": {
          const value = masked ? COMMENTED_VALUE.exec(line.text) : null;
          if (value) {
            builder.add(start, start + value[0].length, MARKS.comment);
            builder.add(start + value[0].length, end, MASK);
          } else {
            builder.add(start, end, MARKS.comment);
          }
          break;
        }
        case "skipped": {
          const value = masked ? ASSIGNMENT_VALUE.exec(line.text) : null;
          if (value) {
            builder.add(start, start + value[0].length, unknown);
            builder.add(start + value[0].length, end, MASK);
          } else if (start < end) {
            builder.add(start, end, unknown);
          }
          break;
        }
        case "variable":
        case "continuation": {
          const variable = reading.variables[read.index]!;
          const { keyStart, keyEnd, valueStart, valueEnd } = at(reading, variable);
          if (read.kind === "variable") {
            const lead = line.text.slice(0, keyStart - start);
            const exportAt = lead.indexOf("export");
            if (exportAt !== -1) builder.add(start + exportAt, keyStart, MARKS.export);
            builder.add(keyStart, keyEnd, MARKS.key);
            const between = doc.sliceString(keyEnd, Math.min(valueStart, end));
            const separator = between.search(/[=:]/);
            if (separator !== -1) builder.add(keyEnd + separator, keyEnd + separator + 1, MARKS.equals);
          }
          const valueFrom = Math.max(start, valueStart);
          const valueTo = Math.min(end, valueEnd);
          if (valueFrom < valueTo) builder.add(valueFrom, valueTo, masked ? MASK : MARKS.value);
          if (number - 1 === variable.last && valueEnd < end) {
            const comment = line.text.indexOf("#", Math.max(0, valueEnd - start));
            if (comment !== -1) builder.add(start + comment, end, MARKS.comment);
          }
          break;
        }
      }
    }
    nextLine = number;
  }
  return builder.finish();
}
