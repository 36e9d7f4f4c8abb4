import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { Plus } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useVirtualizer } from "@tanstack/react-virtual";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { useScrollParent } from "@/components/ui/scroll-area";
import { removeVariable, upsertVariable } from "@/lib/lineModel";
import type { EnvLine, KvLine } from "@/lib/types";
import { normalizeKey, renameLine } from "@/features/variables/renameKey";
import { ROW_GAP, ROW_HEIGHT, VariableRow, type RowActions } from "@/features/variables/VariableRow";
import { useHandlers, usePageDispatch, usePageState } from "@/state/AppStateProvider";
import { visibleRows } from "@/state/selectors";

// Up to this many rows everything is drawn; beyond it only the rows in view
// (plus a margin) exist, so typing stays quick in very long files.
export const WINDOWING_THRESHOLD = 200;

/** The table tab: search and "Add variable" above one row per visible `kv` line. */
export function VariableTable() {
  const { t } = useTranslation();
  const state = usePageState();
  const dispatch = usePageDispatch();
  const { applyLines } = useHandlers();
  const { document, searchKey, maskValues } = state;
  // The rows depend on these two fields only.
  const rows = useMemo(() => visibleRows(state), [document, searchKey]);

  // Row callbacks read the newest lines through a ref so they keep one identity
  // and the memoised rows that did not change are not drawn again.
  const lines = useRef<readonly EnvLine[]>([]);
  useLayoutEffect(() => {
    lines.current = document?.lines ?? [];
  });
  const actions = useMemo<RowActions>(
    () => ({
      rename: (line, text) => {
        const key = normalizeKey(text);
        if (key === null) {
          dispatch({ type: "patch", patch: { statusMessage: t("keyCannotBeEmpty") } });
          return;
        }
        applyLines(renameLine(lines.current, line, key));
      },
      setValue: (key, value) => applyLines(upsertVariable(lines.current, key, value)),
      remove: (key) => applyLines(removeVariable(lines.current, key)),
    }),
    [applyLines, dispatch, t],
  );

  return (
    <div>
      <div className="flex items-center justify-between gap-3">
        <Input
          type="search"
          aria-label={t("searchByKey")}
          placeholder={t("searchByKey")}
          value={searchKey}
          spellCheck={false}
          className="max-w-sm"
          onChange={(event) => dispatch({ type: "patch", patch: { searchKey: event.target.value } })}
        />
        <Button
          variant="outline"
          disabled={document === null}
          onClick={() => applyLines(upsertVariable(lines.current, "NEW_KEY", "value"))}
        >
          <Plus aria-hidden="true" />
          {t("addVariable")}
        </Button>
      </div>
      {rows.length > WINDOWING_THRESHOLD ? (
        <WindowedRows rows={rows} masked={maskValues} actions={actions} />
      ) : (
        rows.length > 0 && (
          <div className="mt-3 flex flex-col gap-2">
            {rows.map((line, index) => (
              <VariableRow key={index} line={line} masked={maskValues} actions={actions} />
            ))}
          </div>
        )
      )}
    </div>
  );
}

type RowsProps = { rows: KvLine[]; masked: boolean; actions: RowActions };

/** Draws only the rows inside the main area's viewport, at their full-list positions. */
function WindowedRows({ rows, masked, actions }: RowsProps) {
  const scrollParent = useScrollParent();
  const list = useRef<HTMLDivElement>(null);
  const [offset, setOffset] = useState(0);

  // Where the list starts inside the scrolling area moves when the content
  // above it changes (banner, file list); measure after every draw.
  useLayoutEffect(() => {
    if (!list.current || !scrollParent) return;
    const top =
      list.current.getBoundingClientRect().top - scrollParent.getBoundingClientRect().top + scrollParent.scrollTop;
    if (Math.abs(top - offset) >= 1) setOffset(top);
  });

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollParent,
    estimateSize: () => ROW_HEIGHT,
    gap: ROW_GAP,
    overscan: 8,
    scrollMargin: offset,
  });

  return (
    <div ref={list} className="relative mt-3" style={{ height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((item) => (
        <VariableRow
          key={item.index}
          line={rows[item.index]!}
          masked={masked}
          actions={actions}
          style={{
            position: "absolute",
            top: 0,
            left: 0,
            width: "100%",
            height: ROW_HEIGHT,
            transform: `translateY(${item.start - offset}px)`,
          }}
        />
      ))}
    </div>
  );
}
