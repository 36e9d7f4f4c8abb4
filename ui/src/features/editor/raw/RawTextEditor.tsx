// The raw tab's editor, a chunk of its own: loaded when the tab first opens
// (or ahead of that when the page is idle), so the first page stays small.
//
// It draws only the lines in view, numbers them, colours each line's parts as
// the project's loader reads them, underlines lines it does not read, hides
// values while "Show values" is off (but on the cursor's line of the focused
// editor: clearLines.ts), and offers search and replace (Ctrl+F, saying
// nothing of hidden text: searchAnnouncements.ts) and undo/redo (Ctrl+Z,
// Ctrl+Y / Ctrl+Shift+Z).
//
// Keyboard: Tab leaves the editor like any other field, so focus is never
// trapped. Ctrl+M switches Tab to indenting (and back); while it indents,
// Escape then Tab moves on to the next control. Ctrl+] and Ctrl+[ indent and
// outdent in either mode.
//
// Text: the line feed alone separates lines, so the editor holds exactly the
// page's raw text (a carriage return stays a character of its line) and every
// edit hands the whole text, unchanged, to applyRawText: typing within a line
// a frame after it is shown, or sooner when the page acts on its state.

import { useLayoutEffect, useMemo, useRef } from "react";
import type { TFunction } from "i18next";
import { useTranslation } from "react-i18next";
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { indentUnit } from "@codemirror/language";
import { lintGutter, setDiagnostics, type Diagnostic } from "@codemirror/lint";
import { highlightSelectionMatches, search, searchKeymap } from "@codemirror/search";
import {
  Annotation,
  Compartment,
  EditorState,
  StateEffect,
  Transaction,
  type ChangeSet,
  type Extension,
  type Text,
} from "@codemirror/state";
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
import { clearSpan, spanTaken } from "@/features/editor/raw/clearLines";
import { buildRawDecorations, unknownLineTitle, valuesHidden } from "@/features/editor/raw/decorations";
import { docText, editorReading, readingLoader } from "@/features/editor/raw/editorReading";
import { MATCH_AT_PHRASE, hiddenTextKept } from "@/features/editor/raw/searchAnnouncements";
import { rawEditorTheme } from "@/features/editor/raw/theme";
import type { TranslationKey } from "@/lib/i18n";
import { readAfterEdit, type LoaderId } from "@/lib/reading/reading";
import { problemSentence } from "@/lib/checks/problemText";
import { useOpenProblems } from "@/state/useOpenProblems";
import type { FileProblem } from "@/lib/checks/checks";
import { useHandlers, useHoldChange, usePageDispatch, usePageSelector, usePageStateReader } from "@/state/AppStateProvider";
import { openLoader } from "@/state/selectors";

// Marks the transactions that copy in a text changed elsewhere (a table edit,
// a reload): those are not the user's edits and are not handed back.
const fromPage = Annotation.define<boolean>();

// Asks the view to draw the decorations again once a held-back edit is read.
const editRead = StateEffect.define<null>();

/**
 * Whether `update` is typing in a focused editor: one change, within the line
 * that holds the cursor, inserting no line feed. That line shows in clear
 * already, so such an edit can be drawn at once and read a frame later. Any
 * other edit (a paste of lines, a replace from the search panel, a joined
 * line) is read before it is drawn, so nothing it brings shows a value that
 * should be hidden.
 */
function isTyping({ view, startState, state, changes }: ViewUpdate): boolean {
  if (!view.hasFocus) return false;
  const cursor = state.selection.main.head;
  let count = 0;
  let inLine = true;
  changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
    count++;
    const line = state.doc.lineAt(fromB);
    inLine &&=
      inserted.lines === 1 &&
      startState.doc.lineAt(fromA).number === startState.doc.lineAt(toA).number &&
      toB <= line.to &&
      cursor >= line.from &&
      cursor <= line.to;
  });
  return count === 1 && inLine;
}

/** Runs `task` after the next frame is painted; returns the function that calls it off. */
function afterPaint(task: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  if (typeof requestAnimationFrame !== "function") {
    timer = setTimeout(task, 0);
    return () => clearTimeout(timer);
  }
  const frame = requestAnimationFrame(() => (timer = setTimeout(task, 0)));
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

/** The user-timing measure of each held-back edit's reading, so its cost can be seen from outside. */
export const EDIT_READ_MEASURE = "tessary:raw-edit-read";

/**
 * The reading of the text and what is drawn from it, kept up to date with
 * the user's edits, which it hands to `onEdit` as the whole new text.
 *
 * A keystroke in a long file would otherwise pay, before its frame, for the
 * file's text as one string, the reading of the edit and the page's copy of
 * the lines. Typing (see isTyping) is drawn at once with the decorations
 * moved along, and read after the frame is painted (several keystrokes in
 * one go when they come fast); the page's store asks for it sooner when
 * anything acts on the state (`hold`), and moving away, scrolling or a
 * change of settings reads it before drawing.
 */
function readingSync(onEdit: (text: string) => void, hold: (handIn: () => void) => void) {
  return ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;
      // The user's edits not read yet: the state before them and their changes.
      unread: { before: EditorState; changes: ChangeSet } | null = null;
      cancel: (() => void) | null = null;
      destroyed = false;

      constructor(readonly view: EditorView) {
        this.decorations = buildRawDecorations(view.state, view.hasFocus, view.visibleRanges);
      }

      update(update: ViewUpdate) {
        const { startState, state, view } = update;
        const sameLoader = startState.facet(readingLoader) === state.facet(readingLoader);
        const settingsChanged =
          startState.facet(valuesHidden) !== state.facet(valuesHidden) ||
          startState.facet(unknownLineTitle) !== state.facet(unknownLineTitle) ||
          !sameLoader;
        if (update.docChanged) {
          const typed = !update.transactions.every((tr) => tr.annotation(fromPage));
          const before = this.unread?.before ?? startState;
          const changes = this.unread ? this.unread.changes.compose(update.changes) : update.changes;
          if (typed && sameLoader && isTyping(update)) {
            this.unread = { before, changes };
            this.decorations = this.decorations.map(update.changes);
            this.cancel ??= afterPaint(() => this.readHeldEdit());
            hold(() => this.readHeldEdit());
            return;
          }
          this.stopWaiting();
          // Only the changed lines are read again (the builder below then
          // finds this reading remembered). A text from the page replaces
          // the one typed: it came after the page took that one in.
          if (sameLoader) readEdit(before, state, changes);
          if (typed) onEdit(docText(state.doc));
        } else {
          const leaving = update.focusChanged && !view.hasFocus;
          const read = update.transactions.some((tr) => tr.effects.some((effect) => effect.is(editRead)));
          if (this.unread) {
            // Held edits are drawn as moved along until they are read.
            if (!(settingsChanged || leaving || update.viewportChanged)) return;
            this.takeIn(sameLoader ? state : null);
          } else {
            // Only a hidden value's visibility follows the cursor and the focus.
            const cursorMoved = (update.selectionSet || update.focusChanged || spanTaken(update)) && state.facet(valuesHidden);
            if (!(update.viewportChanged || settingsChanged || cursorMoved || read)) return;
          }
        }
        this.decorations = buildRawDecorations(state, view.hasFocus, view.visibleRanges);
      }

      /** Reads the held-back edits and hands their text to the page, then has the view draw again. */
      readHeldEdit() {
        if (this.destroyed || !this.unread) return;
        this.takeIn(this.view.state);
        // Never inside another update of the view.
        queueMicrotask(() => {
          if (!this.destroyed) this.view.dispatch({ effects: editRead.of(null) });
        });
      }

      /** Reads the held edits (unless the loader changed: then the text is read whole) and hands the text in. */
      takeIn(state: EditorState | null) {
        const { before, changes } = this.unread!;
        this.stopWaiting();
        const started = performance.now();
        if (state) readEdit(before, state, changes);
        onEdit(docText(this.view.state.doc));
        globalThis.performance?.measure?.(EDIT_READ_MEASURE, { start: started });
      }

      stopWaiting() {
        this.unread = null;
        this.cancel?.();
        this.cancel = null;
      }

      destroy() {
        if (this.unread) this.takeIn(null);
        this.destroyed = true;
      }
    },
    { decorations: (plugin) => plugin.decorations },
  );
}

/** The reading after `changes` took `before` to `state`, from the reading before them: only the changed lines are read. */
function readEdit(before: EditorState, state: EditorState, changes: ChangeSet): void {
  let first = Number.MAX_SAFE_INTEGER;
  let oldLast = -1;
  changes.iterChangedRanges((fromA, toA) => {
    first = Math.min(first, before.doc.lineAt(fromA).number - 1);
    oldLast = Math.max(oldLast, before.doc.lineAt(toA).number - 1);
  });
  // The lines after the last change are the old ones, moved along.
  const newLast = oldLast + (state.doc.lines - before.doc.lines);
  readAfterEdit(editorReading(before), docText(state.doc), first, oldLast, newLast);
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
export function rawEditorExtensions(
  onEdit: (text: string) => void,
  hold: (handIn: () => void) => void,
  settings: Extension,
): Extension {
  return [
    EditorState.lineSeparator.of("\n"),
    lineNumbers(),
    history(),
    drawSelection(),
    highlightActiveLine(),
    search({ top: true }),
    hiddenTextKept,
    clearSpan,
    indentUnit.of("  "),
    keymap.of([...searchKeymap, ...historyKeymap, ...defaultKeymap, indentWithTab]),
    readingSync(onEdit, hold),
    lintGutter(),
    rawEditorTheme,
    settings,
  ];
}

// The other places the selected word appears, marked while values are shown:
// with values hidden, a marked mask would tell which values hold the word.
const selectionMatches = highlightSelectionMatches();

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
    hidden ? [] : selectionMatches,
    readingLoader.of(loader),
    unknownLineTitle.of(unknownTitle),
    EditorState.phrases.of(phrases),
    EditorView.contentAttributes.of({ "aria-label": label }),
  ];
}

export default function RawTextEditor() {
  const { t, i18n } = useTranslation();
  const rawText = usePageSelector((state) => state.rawText);
  const hidden = usePageSelector((state) => state.maskValues);
  const loader = usePageSelector(openLoader);
  const readState = usePageStateReader();
  const hold = useHoldChange();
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
    () => ({
      ...Object.fromEntries(Object.entries(EDITOR_PHRASES).map(([phrase, key]) => [phrase, t(key)])),
      [MATCH_AT_PHRASE]: t("editorMatchAt", { current: "$1", total: "$2", line: "$3" }),
    }),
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
          hold,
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
  }, [readState, hold]);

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

  // The file's problems, underlined on their lines and marked in the gutter.
  const problems = useOpenProblems();
  useLayoutEffect(() => {
    const editor = view.current;
    if (editor) editor.dispatch(setDiagnostics(editor.state, diagnostics(editor.state.doc, problems, t, i18n.language, !hidden)));
  }, [problems, t, i18n.language, hidden]);

  // A line asked for from the problems list: the cursor goes to it, in view.
  const lineToShow = usePageSelector((state) => state.lineToShow);
  const dispatch = usePageDispatch();
  useLayoutEffect(() => {
    const editor = view.current;
    if (!editor || !lineToShow) return;
    const line = editor.state.doc.line(Math.min(lineToShow.line + 1, editor.state.doc.lines));
    editor.dispatch({ selection: { anchor: line.from }, effects: EditorView.scrollIntoView(line.from, { y: "center" }) });
    editor.focus();
    dispatch({ type: "lineToShowServed" });
  }, [lineToShow, dispatch]);

  return <div ref={host} className="raw-editor" />;
}

const SEVERITIES: Record<Exclude<FileProblem["severity"], "style">, Diagnostic["severity"]> = {
  error: "error",
  warning: "warning",
  secret: "warning",
};

/** The problems (style aside) as the editor's diagnostics, each over its whole line. */
function diagnostics(doc: Text, problems: readonly FileProblem[], t: TFunction, language: string, valuesShown: boolean): Diagnostic[] {
  const found: Diagnostic[] = [];
  for (const problem of problems) {
    if (problem.severity === "style" || problem.line >= doc.lines) continue;
    const line = doc.line(problem.line + 1);
    found.push({
      from: line.from,
      to: line.to,
      severity: SEVERITIES[problem.severity],
      message: problemSentence(problem, t, language, valuesShown),
    });
  }
  return found;
}
