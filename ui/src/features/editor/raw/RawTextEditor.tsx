// The raw tab's editor, a chunk of its own: loaded when the tab first opens
// (or ahead of that when the page is idle), so the first page stays small.
//
// It draws only the lines in view, numbers them, colours each line's parts as
// the project's loader reads them, underlines lines it does not read, hides
// values while "Show values" is off (except the variable under the cursor of
// the focused editor), and offers search and
// replace (Ctrl+F) and undo/redo (Ctrl+Z, Ctrl+Y / Ctrl+Shift+Z).
//
// Keyboard: Tab leaves the editor like any other field, so focus is never
// trapped. Ctrl+M switches Tab to indenting (and back); while it indents,
// Escape then Tab moves on to the next control. Ctrl+] and Ctrl+[ indent and
// outdent in either mode.
//
// Text: the line feed alone separates lines, so the editor holds exactly the
// page's raw text (a carriage return stays a character of its line) and every
// edit hands the whole text, unchanged, to applyRawText.

import { useLayoutEffect, useMemo, useRef } from "react";
import { useTranslation } from "react-i18next";
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { indentUnit } from "@codemirror/language";
import { highlightSelectionMatches, search, searchKeymap } from "@codemirror/search";
import { Annotation, Compartment, EditorState, Transaction, type Extension } from "@codemirror/state";
import {
  EditorView,
  ViewPlugin,
  drawSelection,
  highlightActiveLine,
  keymap,
  lineNumbers,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import {
  buildRawDecorations,
  docText,
  editorReading,
  readingLoader,
  unknownLineTitle,
  valuesHidden,
} from "@/features/editor/raw/decorations";
import { rawEditorTheme } from "@/features/editor/raw/theme";
import type { TranslationKey } from "@/lib/i18n";
import { readAfterEdit, type LoaderId } from "@/lib/reading/reading";
import { useHandlers, usePageSelector, usePageStateReader } from "@/state/AppStateProvider";
import { openLoader } from "@/state/selectors";

// Marks the transactions that copy in a text changed elsewhere (a table edit,
// a reload): those are not the user's edits and are not handed back.
const fromPage = Annotation.define<boolean>();

const decorations = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = buildRawDecorations(view.state, view.hasFocus, view.visibleRanges);
    }
    update(update: ViewUpdate) {
      const { startState, state } = update;
      // Typing changes a line or two: read those again, not the whole text
      // (the builder below then finds this reading remembered).
      if (update.docChanged && startState.facet(readingLoader) === state.facet(readingLoader)) {
        readEdit(update);
      }
      const settingsChanged =
        startState.facet(valuesHidden) !== state.facet(valuesHidden) ||
        startState.facet(unknownLineTitle) !== state.facet(unknownLineTitle) ||
        startState.facet(readingLoader) !== state.facet(readingLoader);
      // Only a hidden value's visibility follows the cursor and the focus.
      const cursorMoved = (update.selectionSet || update.focusChanged) && state.facet(valuesHidden);
      if (update.docChanged || update.viewportChanged || settingsChanged || cursorMoved) {
        this.decorations = buildRawDecorations(state, update.view.hasFocus, update.view.visibleRanges);
      }
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

/** The reading after the edit of `update`, from the reading before it: only the changed lines are read. */
function readEdit({ startState, state, changes }: ViewUpdate): void {
  let first = Number.MAX_SAFE_INTEGER;
  let oldLast = -1;
  changes.iterChangedRanges((fromA, toA) => {
    first = Math.min(first, startState.doc.lineAt(fromA).number - 1);
    oldLast = Math.max(oldLast, startState.doc.lineAt(toA).number - 1);
  });
  // The lines after the last change are the old ones, moved along.
  const newLast = oldLast + (state.doc.lines - startState.doc.lines);
  readAfterEdit(editorReading(startState), docText(state.doc), first, oldLast, newLast);
}

// The editor's own texts (the search panel, the go-to-line prompt, what it
// announces), by the English phrase it looks them up with.
export const EDITOR_PHRASES = {
  Find: "editorFind",
  Replace: "editorReplace",
  next: "editorNext",
  previous: "editorPrevious",
  all: "editorAll",
  "match case": "editorMatchCase",
  regexp: "editorRegexp",
  "by word": "editorByWord",
  replace: "editorReplaceOne",
  "replace all": "editorReplaceAll",
  close: "editorClose",
  "current match": "editorCurrentMatch",
  "on line": "editorOnLine",
  "replaced $ matches": "editorReplacedMatches",
  "replaced match on line $": "editorReplacedMatchOnLine",
  "Go to line": "editorGoToLine",
  go: "editorGo",
  "Selection deleted": "editorSelectionDeleted",
  "Control character": "editorControlCharacter",
} as const satisfies Record<string, TranslationKey>;

/** Everything but the text and the settings that follow the page. */
export function rawEditorExtensions(onEdit: (text: string) => void, settings: Extension): Extension {
  return [
    EditorState.lineSeparator.of("\n"),
    lineNumbers(),
    history(),
    drawSelection(),
    highlightActiveLine(),
    highlightSelectionMatches(),
    search({ top: true }),
    indentUnit.of("  "),
    keymap.of([...searchKeymap, ...historyKeymap, ...defaultKeymap, indentWithTab]),
    decorations,
    rawEditorTheme,
    settings,
    EditorView.updateListener.of((update) => {
      if (!update.docChanged || update.transactions.every((tr) => tr.annotation(fromPage))) return;
      onEdit(docText(update.state.doc));
    }),
  ];
}

/** The settings that follow the page: hidden values, the project's loader, the language's texts. */
export function rawEditorSettings(
  hidden: boolean,
  loader: LoaderId,
  label: string,
  unknownTitle: string,
  phrases: Record<string, string>,
): Extension {
  return [
    valuesHidden.of(hidden),
    readingLoader.of(loader),
    unknownLineTitle.of(unknownTitle),
    EditorState.phrases.of(phrases),
    EditorView.contentAttributes.of({ "aria-label": label }),
  ];
}

export default function RawTextEditor() {
  const { t } = useTranslation();
  const rawText = usePageSelector((state) => state.rawText);
  const hidden = usePageSelector((state) => state.maskValues);
  const loader = usePageSelector(openLoader);
  const readState = usePageStateReader();
  const { applyRawText } = useHandlers();
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  const settings = useRef(new Compartment());
  // The text the user typed last: when it comes back as rawText there is
  // nothing to copy in.
  const typed = useRef<string | null>(null);
  const onEdit = useRef(applyRawText);
  useLayoutEffect(() => {
    onEdit.current = applyRawText;
  }, [applyRawText]);

  const label = t("rawTextLabel");
  const unknownTitle = t("unknownLineTitle");
  const phrases = useMemo(
    () => Object.fromEntries(Object.entries(EDITOR_PHRASES).map(([phrase, key]) => [phrase, t(key)])),
    [t],
  );

  useLayoutEffect(() => {
    const compartment = settings.current;
    const editor = new EditorView({
      parent: host.current!,
      state: EditorState.create({
        doc: readState().rawText,
        extensions: rawEditorExtensions(
          (text) => {
            typed.current = text;
            onEdit.current(text);
          },
          // Filled by the effect below, before anything is painted.
          compartment.of([]),
        ),
      }),
    });
    editor.setTabFocusMode(true);
    view.current = editor;
    return () => {
      editor.destroy();
      view.current = null;
    };
  }, [readState]);

  useLayoutEffect(() => {
    view.current?.dispatch({
      effects: settings.current.reconfigure(rawEditorSettings(hidden, loader, label, unknownTitle, phrases)),
    });
  }, [hidden, loader, label, unknownTitle, phrases]);

  useLayoutEffect(() => {
    const editor = view.current;
    if (!editor || rawText === typed.current) return;
    if (docText(editor.state.doc) === rawText) return;
    editor.dispatch({
      changes: { from: 0, to: editor.state.doc.length, insert: rawText },
      annotations: [fromPage.of(true), Transaction.addToHistory.of(false)],
    });
  }, [rawText]);

  return <div ref={host} className="raw-editor" />;
}
