// What the raw editor draws over the text, from the project's loader's
// reading of it: the colour of each part (comment, "export", key, "=",
// value, an inline comment), a value spread over several lines coloured as
// one, a wavy underline under lines the loader does not read, and, while
// values are hidden, a mask over every value: of each variable, of each line
// some loader reads as one (`A: b`, `A-B=1`) and of commented-out
// assignments. On a line that holds a value, everything from the first
// value to the end of the line is masked but the keys of the assignments
// after it (with their "export" and "=") and a comment at the end: text that
// follows a closing quote (`A="x"secret`, `A="x" B=secret`) is as secret as
// the value. Only the lines clearLines gives show in clear. The text itself
// is never changed: all of it is decoration.
//
// The builder is pure (an EditorState, whether the editor has the focus and
// the ranges to cover in, a DecorationSet out), so it is tested without a
// laid-out view; the view plugin only calls it for the lines in view.

import { Facet, RangeSetBuilder, type EditorState, type Line } from "@codemirror/state";
import { Decoration, WidgetType, type DecorationSet } from "@codemirror/view";
import { clearLines } from "@/features/editor/raw/clearLines";
import { editorReading, variablesOn } from "@/features/editor/raw/editorReading";
import { MASK as MASK_DOTS } from "@/lib/mask";
import { at, type FileReading } from "@/lib/reading/reading";

/** A hidden value in the raw text: the same dots as everywhere else. */
export const MASK_TEXT = MASK_DOTS;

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
        case "continuation":
          addAssignments(builder, reading, line, masked);
          break;
      }
    }
    nextLine = number;
  }
  return builder.finish();
}

/**
 * Adds decorations in order, a mask run over text next to a mask running on
 * as one mask (the builder takes ranges sorted by their start).
 */
class LineDrawer {
  private masking: { from: number; to: number } | null = null;

  constructor(private readonly builder: RangeSetBuilder<Decoration>) {}

  mark(from: number, to: number, decoration: Decoration): void {
    if (from >= to) return;
    this.flush();
    this.builder.add(from, to, decoration);
  }

  mask(from: number, to: number): void {
    if (from >= to) return;
    if (this.masking && this.masking.to === from) {
      this.masking.to = to;
      return;
    }
    this.flush();
    this.masking = { from, to };
  }

  flush(): void {
    if (this.masking) this.builder.add(this.masking.from, this.masking.to, MASK);
    this.masking = null;
  }
}

// What may follow a line's last value and still show: blanks and a comment.
const TRAILING_COMMENT = /^\s*(?:#[\s\S]*)?$/;
// An "export" that ends the text between a value and the next key.
const EXPORT_AT_END = /(?:^|[^\w])export$/;

/**
 * The parts of a line that holds one or more assignments, or part of one:
 * each key with its "export" and "=", each value (masked when `masked`), and
 * what lies between and after them: masked too when `masked`, but for the
 * blanks and "export" before a key and a comment at the end.
 */
function addAssignments(builder: RangeSetBuilder<Decoration>, reading: FileReading, line: Line, masked: boolean): void {
  // Offsets of the reading are those of the text: the line starts where the editor's does.
  const start = line.from;
  const end = line.to;
  const index = line.number - 1;
  const draw = new LineDrawer(builder);
  // Where the text drawn so far ends; -1 before the first value on the line.
  let after = -1;
  for (const variable of variablesOn(reading, index)) {
    const { keyStart, keyEnd, valueStart, valueEnd } = at(reading, variable);
    if (variable.first === index) {
      const before = line.text.slice(Math.max(after, start) - start, keyStart - start);
      if (after === -1) {
        const exportAt = before.indexOf("export");
        if (exportAt !== -1) draw.mark(start + exportAt, keyStart, MARKS.export);
      } else {
        // Text after a value, before this key: the leftovers of a closing
        // quote, a ";" between the shell's assignments. The blanks before
        // the key show, and the "export" the loader read for it.
        let kept = before.trimEnd();
        const exported = variable.hasExport && EXPORT_AT_END.test(kept);
        if (exported) kept = kept.slice(0, -"export".length).trimEnd();
        if (masked) draw.mask(after, after + kept.length);
        if (exported) draw.mark(after + before.lastIndexOf("export"), keyStart, MARKS.export);
      }
      draw.mark(keyStart, keyEnd, MARKS.key);
      const between = line.text.slice(keyEnd - start, Math.min(valueStart, end) - start);
      const separator = between.search(/[=:]/);
      if (separator !== -1) draw.mark(keyEnd + separator, keyEnd + separator + 1, MARKS.equals);
    }
    const valueFrom = Math.max(start, valueStart);
    const valueTo = Math.min(end, valueEnd);
    if (valueFrom < valueTo) {
      if (masked) draw.mask(valueFrom, valueTo);
      else draw.mark(valueFrom, valueTo, MARKS.value);
    }
    if (valueFrom <= end) after = Math.max(after, valueTo);
  }
  // After the last value on the line: blanks and a comment, or text that is
  // neither (`A="x"secret`).
  if (after !== -1 && after < end) {
    const rest = line.text.slice(after - start);
    if (TRAILING_COMMENT.test(rest)) {
      const comment = rest.indexOf("#");
      if (comment !== -1) draw.mark(after + comment, end, MARKS.comment);
    } else if (masked) {
      draw.mask(after, end);
    }
  }
  draw.flush();
}
