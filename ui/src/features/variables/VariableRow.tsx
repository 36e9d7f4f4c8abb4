import { memo, useLayoutEffect, useRef, type CSSProperties } from "react";
import { Trash2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import type { KvLine } from "@/lib/types";
import { caretAfterNormalize } from "@/features/variables/renameKey";

export type RowActions = {
  rename: (line: KvLine, text: string) => void;
  setValue: (key: string, value: string) => void;
  remove: (key: string) => void;
  /** The row took the focus it was asked for; the request can go. */
  focused: () => void;
};

/** Asks one row to move focus to its key field; a new record for every ask. */
export type FocusRequest = { index: number };

type VariableRowProps = {
  line: KvLine;
  masked: boolean;
  actions: RowActions;
  /** Set only on the row asked to take the focus. */
  focusRequest?: FocusRequest | null;
  style?: CSSProperties;
};

export const ROW_HEIGHT = 36;
export const ROW_GAP = 8;

/** One `kv` line: key field, value field (hidden while masked), remove button. */
export const VariableRow = memo(function VariableRow({ line, masked, actions, focusRequest, style }: VariableRowProps) {
  const { t } = useTranslation();
  const keyInput = useRef<HTMLInputElement>(null);
  const caretAfterRename = useRef<number | null>(null);

  // A rename rewrites the field's text (upper case, "_" for spaces); keep the
  // caret where the user was typing instead of letting it jump to the end.
  useLayoutEffect(() => {
    const input = keyInput.current;
    const caret = caretAfterRename.current;
    caretAfterRename.current = null;
    if (input && caret !== null && input.ownerDocument.activeElement === input) {
      input.setSelectionRange(caret, caret);
    }
  }, [line.key]);

  // Asked once: the request is dropped as soon as it is served, so a row that
  // a long list draws anew while scrolling does not take the focus again.
  useLayoutEffect(() => {
    if (!focusRequest || !keyInput.current) return;
    keyInput.current.focus();
    actions.focused();
  }, [focusRequest, actions]);

  const removeLabel = t("removeLabel", { key: line.key });
  return (
    <div className="grid grid-cols-[1fr_2fr_auto] items-center gap-3" style={style}>
      <Input
        ref={keyInput}
        aria-label={t("keyLabel")}
        value={line.key}
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => {
          const { value, selectionStart } = event.target;
          caretAfterRename.current = caretAfterNormalize(value, selectionStart ?? value.length);
          actions.rename(line, value);
        }}
      />
      <Input
        aria-label={t("valueLabel", { key: line.key })}
        type={masked ? "password" : "text"}
        value={line.value}
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => actions.setValue(line.key, event.target.value)}
      />
      <Button
        variant="ghost"
        size="icon"
        aria-label={removeLabel}
        title={removeLabel}
        onClick={() => actions.remove(line.key)}
      >
        <Trash2 aria-hidden="true" />
      </Button>
    </div>
  );
});
