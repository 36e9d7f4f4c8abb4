// What the raw editor draws over the text: the colour of each part of a line
// (comment, "export", key, "=", value), a wavy underline under lines that are
// neither a variable, a comment nor blank, and, while values are hidden, a
// mask over every value except on the lines that hold the cursor. The text
// itself is never changed: all of it is decoration.
//
// The builder is pure (an EditorState and the ranges to cover in, a
// DecorationSet out), so it is tested without a laid-out view; the view
// plugin only calls it for the lines in view.

import { Facet, RangeSetBuilder, type EditorState } from "@codemirror/state";
import { Decoration, WidgetType, type DecorationSet } from "@codemirror/view";
import { lineSyntax } from "@/lib/lineModel";

export const MASK_TEXT = "••••••";

/** Whether values are hidden; the last one given wins, hidden when none is. */
export const valuesHidden = Facet.define<boolean, boolean>({
  combine: (values) => (values.length === 0 ? true : values[values.length - 1]!),
});

/** The tooltip of an unrecognised line, in the page's language. */
export const unknownLineTitle = Facet.define<string, string>({
  combine: (values) => values[values.length - 1] ?? "",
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

/** Numbers of the lines that hold a cursor or part of a selection. */
export function cursorLines(state: EditorState): Set<number> {
  const lines = new Set<number>();
  for (const range of state.selection.ranges) {
    const last = state.doc.lineAt(range.to).number;
    for (let n = state.doc.lineAt(range.from).number; n <= last; n++) lines.add(n);
  }
  return lines;
}

/**
 * The decorations of the lines that touch `ranges` (the whole document when
 * none are given). With the editor's separator being the line feed alone, a
 * carriage return ending a line that a line feed follows is part of that
 * separator for the line model ("\r\n"), so it is left out of the line's text
 * before it is classified.
 */
export function buildRawDecorations(
  state: EditorState,
  ranges: readonly { from: number; to: number }[] = [{ from: 0, to: state.doc.length }],
): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  const hidden = state.facet(valuesHidden);
  const shown = hidden ? cursorLines(state) : null;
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
      let text = line.text;
      if (number < doc.lines && text.endsWith("\r")) text = text.slice(0, -1);
      const syntax = lineSyntax(text);
      const at = line.from;
      switch (syntax.kind) {
        case "comment":
          builder.add(at, at + text.length, MARKS.comment);
          break;
        case "unknown":
          builder.add(at, at + text.length, unknown);
          break;
        case "kv": {
          if (syntax.exportAt) builder.add(at + syntax.exportAt[0], at + syntax.exportAt[1], MARKS.export);
          builder.add(at + syntax.key[0], at + syntax.key[1], MARKS.key);
          builder.add(at + syntax.equals, at + syntax.equals + 1, MARKS.equals);
          const [start, end] = syntax.value;
          if (start < end) {
            const masked = shown !== null && !shown.has(number);
            builder.add(at + start, at + end, masked ? MASK : MARKS.value);
          }
          break;
        }
        case "blank":
          break;
      }
    }
    nextLine = number;
  }
  return builder.finish();
}
