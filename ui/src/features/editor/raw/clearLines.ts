// Which lines the focused editor shows in clear while values are hidden: the
// line of the cursor, and the other lines of the variables on it, so that a
// value over several lines reads as one.
//
// An edit can make a variable reach over lines it did not hold: a quote
// typed before `plain` in `C=plain` runs on to the next quote, and the lines
// in between (`D=topsecret`) become part of C's value. Those lines must stay
// hidden, so a variable's other lines show only where it spanned them before
// the edit began, which is taken to be when the cursor last arrived on its
// line (a selection change that is no edit and takes the cursor to another
// line) or when the editor took the focus. Edits since then only carry that
// span along: text typed inside it stays inside, lines added at its edges
// or below it do not. Moving to another line and back takes the variable as
// it is then.
//
// An editor shows nothing in clear before it has the focus. Only the main
// selection counts, and only while it lies within one line: a selection over
// several lines (select all, a drag, Shift+Down) or the many cursors of
// "select all matches" would otherwise show every line they reach.

import { StateEffect, StateField, type ChangeDesc, type EditorSelection, type EditorState, type Text } from "@codemirror/state";
import { EditorView, type ViewUpdate } from "@codemirror/view";
import { readingLoader, readingOf, variablesOn } from "@/features/editor/raw/editorReading";
import type { FileReading, LoaderId } from "@/lib/reading/reading";

/** Offsets in the text: from the start of a variable's first line to the end of its last. */
interface Span {
  from: number;
  to: number;
}

/** The line number (1-based) the main selection lies within; null when it reaches over several. */
export function cursorLine(selection: EditorSelection, doc: Text): number | null {
  const { from, to } = selection.main;
  const line = doc.lineAt(from);
  return to <= line.to ? line.number : null;
}

/** The lines the variables on the cursor's line span in `doc` as `loader` reads it. */
function spanAt(doc: Text, selection: EditorSelection, loader: LoaderId): Span | null {
  const line = cursorLine(selection, doc);
  if (line === null) return null;
  const variables = variablesOn(readingOf(doc, loader), line - 1);
  if (variables.length === 0) return null;
  return { from: doc.line(variables[0]!.first + 1).from, to: doc.line(variables[variables.length - 1]!.last + 1).to };
}

function mapSpan(span: Span | null, changes: ChangeDesc): Span | null {
  if (!span) return null;
  const from = changes.mapPos(span.from, 1);
  const to = changes.mapPos(span.to, -1);
  return from <= to ? { from, to } : null;
}

const arrived = StateEffect.define<Span | null>({ map: mapSpan });

/** The span of the cursor's variables before the edit began (see above). */
const settledSpan = StateField.define<Span | null>({
  // Nothing until the cursor arrives somewhere: an editor shows no value
  // in clear before it has the focus, and taking it sets the span.
  create: () => null,
  update(span, tr) {
    for (const effect of tr.effects) if (effect.is(arrived)) return effect.value;
    if (tr.docChanged) return mapSpan(span, tr.changes);
    if (!tr.selection || cursorLine(tr.selection, tr.newDoc) === cursorLine(tr.startState.selection, tr.newDoc)) {
      return span;
    }
    // The text is the start state's, and so (but for a change of settings
    // in this same transaction) is the loader.
    return spanAt(tr.newDoc, tr.selection, tr.startState.facet(readingLoader));
  },
});

/** What keeps the span up to date: the field, and its reset when the editor takes the focus. */
export const clearSpan = [
  settledSpan,
  EditorView.domEventHandlers({
    focus(_event, view) {
      // Right after the focus event, before any keystroke: the editor's own
      // focus notice comes later, after the first keystroke when one follows
      // at once. Not during the event: focusing an editable element may still
      // move the caret to its start once the handlers have run, and an
      // update drawn in between would leave the editor sure the caret is
      // where its state says, so it would not put it back, and the next
      // selection change would take the cursor to that start.
      const { doc } = view.state;
      queueMicrotask(() => {
        // An edit in the same moment (a drop focuses the editor, then
        // inserts) is drawn with the span as it was; taken from the text
        // now, the span would reach over lines the edit brought into the
        // value.
        if (view.state.doc !== doc) return;
        view.dispatch({ effects: arrived.of(spanAt(doc, view.state.selection, view.state.facet(readingLoader))) });
      });
      return false;
    },
  }),
];

/** Whether `update` took the span again, which changes the lines in clear as a cursor move does. */
export function spanTaken(update: ViewUpdate): boolean {
  return update.startState.field(settledSpan, false) !== update.state.field(settledSpan, false);
}

/**
 * Indexes (0-based) of the lines shown in clear while values are hidden: in
 * a focused editor, the cursor's line and those of the variables on it that
 * they spanned before the edit began. Without the span's field (a bare
 * state), the cursor's line alone.
 */
export function clearLines(state: EditorState, reading: FileReading, focused: boolean): Set<number> {
  const lines = new Set<number>();
  const line = focused ? cursorLine(state.selection, state.doc) : null;
  if (line === null) return lines;
  lines.add(line - 1);
  const span = state.field(settledSpan, false);
  if (!span) return lines;
  for (const variable of variablesOn(reading, line - 1)) {
    for (let n = variable.first; n <= variable.last; n++) {
      const { from, to } = state.doc.line(n + 1);
      if (from >= span.from && to <= span.to) lines.add(n);
    }
  }
  return lines;
}
