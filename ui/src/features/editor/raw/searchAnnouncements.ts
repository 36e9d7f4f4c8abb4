// What the search panel says and shows while values are hidden.
//
// To a screen reader, the panel announces a match with the text around it
// ("current match. DB_PASSWORD=aB3$kLmN9pQrStUv on line 5."), which reads a
// hidden value aloud. While values are hidden every announcement that quotes
// the text is left out (any but the editor's few that never do, so one added
// by a later version says nothing rather than a secret), and a step to a
// match says only where it is: "Match 2 of 5, line 5".
//
// Opening the panel puts the selected text into its field. A selection over
// several lines is drawn masked (select all, Shift+Down), so while values are
// hidden its text is not put there: the field keeps the query it had.

import { SearchQuery, getSearchQuery, setSearchQuery } from "@codemirror/search";
import { EditorState, Transaction, type Annotation, type StateEffect, type TransactionSpec } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { cursorLine } from "@/features/editor/raw/clearLines";
import { valuesHidden } from "@/features/editor/raw/decorations";

/** The phrase of a match's position; `$1` of `$2` matches, on line `$3`. */
export const MATCH_AT_PHRASE = "Match $1 of $2, line $3";

// The editor's announcements that never quote the text, each as it reads
// with its "$" filled in.
const TEXT_FREE_PHRASES = ["Selection deleted", "replaced $ matches", "replaced match on line $", MATCH_AT_PHRASE];

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

function isTextFree(state: EditorState, announced: string): boolean {
  return TEXT_FREE_PHRASES.some((phrase) =>
    new RegExp(`^${escape(state.phrase(phrase)).replace(/\\\$\d*/g, "\\d+")}\\.?$`).test(announced),
  );
}

/** "Match 2 of 5, line 5" for the main selection when it is a match of the panel's query; null when it is none. */
function matchPosition(tr: Transaction): string | null {
  const query = getSearchQuery(tr.startState);
  if (!query.valid) return null;
  const doc = tr.newDoc;
  const { from, to } = tr.newSelection.main;
  const matches = query.getCursor(doc);
  let total = 0;
  let current = 0;
  for (let next = matches.next(); !next.done; next = matches.next()) {
    total++;
    if (next.value.from === from && next.value.to === to) current = total;
  }
  return current === 0 ? null : tr.startState.phrase(MATCH_AT_PHRASE, current, total, doc.lineAt(from).number);
}

/** Whether `query` is the text of a selection over several lines, as opening the panel takes it. */
function takenFromMaskedSelection(state: EditorState, query: SearchQuery): boolean {
  const { main } = state.selection;
  if (main.empty || cursorLine(state.selection, state.doc) !== null) return false;
  const selected = state.sliceDoc(main.from, main.to);
  return query.search === selected || query.search === selected.replace(/\n/g, "\\n");
}

function withSearch(query: SearchQuery, search: string): SearchQuery {
  const { caseSensitive, literal, regexp, replace, wholeWord, test } = query;
  return new SearchQuery({ search, caseSensitive, literal, regexp, replace, wholeWord, ...(test ? { test } : {}) });
}

/**
 * Leaves out of each transaction, while values are hidden, what would say or
 * show hidden text: announcements that quote it (a step to a match then says
 * its position) and a query taken from a selection drawn masked.
 */
export const hiddenTextKept = EditorState.transactionFilter.of((tr) => {
  if (!tr.startState.facet(valuesHidden) || tr.effects.length === 0) return tr;
  let changed = false;
  let quoted = false;
  const effects: StateEffect<unknown>[] = [];
  for (const effect of tr.effects) {
    if (effect.is(EditorView.announce) && !isTextFree(tr.startState, effect.value)) {
      changed = quoted = true;
    } else if (effect.is(setSearchQuery) && takenFromMaskedSelection(tr.startState, effect.value)) {
      changed = true;
      effects.push(setSearchQuery.of(withSearch(effect.value, getSearchQuery(tr.startState).search)));
    } else {
      effects.push(effect);
    }
  }
  if (!changed) return tr;
  const position = quoted && (tr.isUserEvent("select.search") || tr.isUserEvent("input.replace")) ? matchPosition(tr) : null;
  if (position !== null) effects.push(EditorView.announce.of(position));
  // The same transaction less those effects. A transaction's annotations
  // cannot be listed: these are the ones the editor's commands give.
  const annotations: Annotation<unknown>[] = [];
  const addToHistory = tr.annotation(Transaction.addToHistory);
  if (addToHistory !== undefined) annotations.push(Transaction.addToHistory.of(addToHistory));
  const remote = tr.annotation(Transaction.remote);
  if (remote !== undefined) annotations.push(Transaction.remote.of(remote));
  const kept: TransactionSpec = { changes: tr.changes, effects, scrollIntoView: tr.scrollIntoView, annotations };
  const userEvent = tr.annotation(Transaction.userEvent);
  if (userEvent !== undefined) kept.userEvent = userEvent;
  if (tr.selection) kept.selection = tr.selection;
  return kept;
});
