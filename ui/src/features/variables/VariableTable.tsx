import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { Plus } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useVirtualizer } from "@tanstack/react-virtual";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { useScrollParent } from "@/components/ui/scroll-area";
import { readLines, variableText, type FileReading, type KeyEntry, type LoaderId } from "@/lib/reading/reading";
import { normalizeKey } from "@/features/variables/renameKey";
import { isValidKey } from "@/lib/keyRule";
import { problemSentence } from "@/lib/checks/problemText";
import { useOpenProblems } from "@/state/useOpenProblems";
import {
  estimatedRowHeight,
  keyColumnWidth,
  ROW_GAP,
  VariableRow,
  type FocusRequest,
  type RowActions,
} from "@/features/variables/VariableRow";
import { useHandlers, usePageDispatch, usePageSelector, usePageStateReader } from "@/state/AppStateProvider";
import { openLoader, visibleRows } from "@/state/selectors";
import { useOpenExpansions } from "@/state/useOpenExpansions";
import type { ExpandedValue } from "@/lib/reading/expand/expand";
import type { StatusText } from "@/state/status";
import { useUndoKeys } from "@/features/variables/useUndoKeys";

// Up to this many rows everything is drawn; beyond it only the rows in view
// (plus a margin) exist, so typing stays quick in very long files.
export const WINDOWING_THRESHOLD = 200;

// A user-timing mark at the first drawing of each file opened, so start-up can
// be measured to the moment the restored file is on the page.
export const FILE_SHOWN_MARK = "tessary-page:file-shown";

export const NEW_KEY = "NEW_KEY";
export const NEW_VALUE = "value";

/** The table tab: search and "Add variable" above one row per visible key, showing what the project's loader reads. */
export function VariableTable() {
  const { t } = useTranslation();
  const document = usePageSelector((state) => state.document);
  const searchKey = usePageSelector((state) => state.searchKey);
  const maskValues = usePageSelector((state) => state.maskValues);
  const loader = usePageSelector(openLoader);
  const readState = usePageStateReader();
  const dispatch = usePageDispatch();
  const { setVariableValue, renameVariable, removeVariable, addNewVariable: addVariableRow } = useHandlers();
  const rows = useMemo(() => visibleRows(document, searchKey, loader), [document, searchKey, loader]);
  const reading = useMemo(() => (document ? readLines(document.lines, loader) : null), [document, loader]);
  const problems = useRowProblems();
  const expansions = useOpenExpansions(reading);
  useUndoKeys();

  const shownPath = document?.file.absolutePath;
  useLayoutEffect(() => {
    if (shownPath === undefined) return;
    globalThis.performance?.clearMarks?.(FILE_SHOWN_MARK);
    globalThis.performance?.mark?.(FILE_SHOWN_MARK);
  }, [shownPath]);

  // Row callbacks read the newest lines and loader when they run, so they
  // keep one identity and the memoised rows that did not change are not
  // drawn again.
  // Keys of rows this table added: they are new, so what is typed into them
  // is upper-cased; a key already in the file keeps the case typed.
  const newKeys = useRef(new Set<string>());
  const actions = useMemo<RowActions>(() => {
    const status = (status: StatusText) => dispatch({ type: "statusSaid", status });
    return {
      rename: (key, text) => {
        const isNew = newKeys.current.has(key);
        const newKey = isNew ? normalizeKey(text) : text;
        if (newKey === null || newKey === "") {
          status({ key: "keyCannotBeEmpty" });
          return "empty";
        }
        if (!isValidKey(newKey)) return "refused";
        if (renameVariable(key, newKey) === "notWritten") return "notWritten";
        if (isNew) {
          newKeys.current.delete(key);
          newKeys.current.add(newKey);
        }
        return "renamed";
      },
      setValue: (key, value) => {
        setVariableValue(key, value);
      },
      remove: removeVariable,
      focused: () => setFocusKey(null),
    };
  }, [setVariableValue, renameVariable, removeVariable, dispatch]);

  // The row "Add variable" asked for takes the focus once it is drawn,
  // brought into view first; a second press only goes back to it (with
  // NEW_KEY present nothing is reset of what the user typed into it).
  const [focusKey, setFocusKey] = useState<({ key: string } & Omit<FocusRequest, "index">) | null>(null);
  // A row asked for from outside the table (a search result): shown even if
  // the filter hid it, then focused as above.
  const rowToFocus = usePageSelector((state) => state.rowToFocus);
  useEffect(() => {
    if (!rowToFocus) return;
    const state = readState();
    if (state.searchKey !== "" && !rowToFocus.key.toLowerCase().includes(state.searchKey.toLowerCase())) {
      dispatch({ type: "searchKeyTyped", searchKey: "" });
    }
    // What is typed next is meant for the value: the key is what was looked for.
    setFocusKey({ key: rowToFocus.key, field: "value" });
    dispatch({ type: "rowFocusServed" });
  }, [rowToFocus, readState, dispatch]);
  const keyIndex = focusKey ? rows.findIndex((row) => row.key === focusKey.key) : -1;
  const focusRequest = useMemo<FocusRequest | null>(
    () => (focusKey && keyIndex >= 0 ? { index: keyIndex, field: focusKey.field, select: focusKey.select } : null),
    [focusKey, keyIndex],
  );
  const addNewVariable = useCallback(() => {
    const state = readState();
    const lines = state.document?.lines ?? [];
    const reader = openLoader(state);
    // The new row must not be hidden by the filter.
    if (state.searchKey !== "" && !NEW_KEY.toLowerCase().includes(state.searchKey.toLowerCase())) {
      dispatch({ type: "searchKeyTyped", searchKey: "" });
    }
    if (!readLines(lines, reader).variables.some((variable) => variable.key === NEW_KEY)) {
      if (!addVariableRow(NEW_KEY, NEW_VALUE)) return;
      newKeys.current.add(NEW_KEY);
    }
    // Its key is selected, so what is typed replaces it.
    setFocusKey({ key: NEW_KEY, select: true });
  }, [readState, addVariableRow, dispatch]);

  const list = { rows, reading, problems, expansions, loader, masked: maskValues, actions, focusRequest };
  // The key column is as wide as the longest key shown needs, up to a limit.
  const keyColumn = useMemo(() => keyColumnWidth(rows.reduce((longest, row) => Math.max(longest, row.key.length), 0)), [rows]);
  return (
    <div style={{ "--key-col": keyColumn } as CSSProperties}>
      {reading !== null && reading.variables.length === 0 && (
        <p className="mb-3 text-sm text-muted-foreground">{t("noVariablesYet")}</p>
      )}
      <div className="flex items-center justify-between gap-3">
        <Input
          type="search"
          aria-label={t("searchByKey")}
          placeholder={t("searchByKey")}
          value={searchKey}
          spellCheck={false}
          className="max-w-sm"
          onChange={(event) => dispatch({ type: "searchKeyTyped", searchKey: event.target.value })}
        />
        <Button variant="outline" disabled={document === null} onClick={addNewVariable}>
          <Plus aria-hidden="true" />
          {t("addVariable")}
        </Button>
      </div>
      {rows.length === 0 && searchKey !== "" && reading !== null && reading.variables.length > 0 && (
        <p role="status" className="mt-3 text-sm text-muted-foreground">
          {t("noVariableMatches", { text: searchKey })}
        </p>
      )}
      {rows.length > WINDOWING_THRESHOLD ? <WindowedRows {...list} /> : rows.length > 0 && <AllRows {...list} />}
    </div>
  );
}

type RowsProps = {
  rows: KeyEntry[];
  reading: FileReading | null;
  /** The sentence of each key's first problem (style aside), by key. */
  problems: ReadonlyMap<string, string>;
  /** What the loader makes of each value that holds a reference, by key. */
  expansions: ReadonlyMap<string, ExpandedValue>;
  loader: LoaderId;
  masked: boolean;
  actions: RowActions;
  focusRequest: FocusRequest | null;
};

/** The props of the row showing `entry`: what is read, and the lines it is read from. */
function rowProps(entry: KeyEntry, reading: FileReading | null, problems: ReadonlyMap<string, string>, expansions: ReadonlyMap<string, ExpandedValue>) {
  const last = reading?.variables[entry.occurrences[entry.occurrences.length - 1]!];
  return {
    name: entry.key,
    value: entry.value,
    written: reading && last ? variableText(reading, last) : "",
    problem: problems.get(entry.key) ?? null,
    readsAs: expansions.get(entry.key) ?? null,
  };
}

/** The first problem of each key, as a sentence, for the marker on its row. */
function useRowProblems(): ReadonlyMap<string, string> {
  const { t, i18n } = useTranslation();
  const problems = useOpenProblems();
  const masked = usePageSelector((state) => state.maskValues);
  return useMemo(() => {
    const byKey = new Map<string, string>();
    for (const problem of problems) {
      if (problem.severity === "style" || problem.key === undefined || byKey.has(problem.key)) continue;
      byKey.set(problem.key, problemSentence(problem, t, i18n.language, !masked));
    }
    return byKey;
  }, [problems, t, i18n.language, masked]);
}

function AllRows({ rows, reading, problems, expansions, loader, masked, actions, focusRequest }: RowsProps) {
  return (
    <div className="mt-3 flex flex-col gap-2">
      {rows.map((entry, index) => (
        <VariableRow
          key={index}
          {...rowProps(entry, reading, problems, expansions)}
          loader={loader}
          masked={masked}
          actions={actions}
          focusRequest={focusRequest?.index === index ? focusRequest : null}
        />
      ))}
    </div>
  );
}

/** Draws only the rows inside the main area's viewport, at their full-list positions. */
function WindowedRows({ rows, reading, problems, expansions, loader, masked, actions, focusRequest }: RowsProps) {
  const scrollParent = useScrollParent();
  const list = useRef<HTMLDivElement>(null);
  const [offset, setOffset] = useState(0);

  // Where the list starts inside the scrolling area moves when the content
  // above it changes size (banner, file list, a narrower window): measure
  // whenever the scrolling content is resized. The observer reports once at
  // the start, which gives the first measure.
  useLayoutEffect(() => {
    const element = list.current;
    const content = scrollParent?.firstElementChild;
    if (!element || !scrollParent || !content || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      const top =
        element.getBoundingClientRect().top - scrollParent.getBoundingClientRect().top + scrollParent.scrollTop;
      setOffset((previous) => (Math.abs(top - previous) >= 1 ? top : previous));
    });
    observer.observe(content);
    return () => observer.disconnect();
  }, [scrollParent]);

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollParent,
    // Rows grow with a multi-line value or a note under the value; each is
    // measured once drawn.
    estimateSize: (index) => estimatedRowHeight(rows[index]!.value),
    gap: ROW_GAP,
    overscan: 8,
    scrollMargin: offset,
  });

  // A row asked to take the focus may lie outside the drawn window: bring it in.
  useEffect(() => {
    if (focusRequest) virtualizer.scrollToIndex(focusRequest.index);
  }, [focusRequest, virtualizer]);

  return (
    <div ref={list} className="relative mt-3" style={{ height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((item) => (
        <VariableRow
          key={item.index}
          {...rowProps(rows[item.index]!, reading, problems, expansions)}
          loader={loader}
          masked={masked}
          actions={actions}
          focusRequest={focusRequest?.index === item.index ? focusRequest : null}
          index={item.index}
          measureRef={virtualizer.measureElement}
          top={item.start - offset}
        />
      ))}
    </div>
  );
}
