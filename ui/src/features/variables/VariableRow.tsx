import { memo, useLayoutEffect, useRef, type CSSProperties } from "react";
import { Trash2 } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import type { KvLine } from "@/lib/types";
import { caretAfterNormalize } from "@/features/variables/renameKey";

export type RowActions = {
  rename: (line: KvLine, text: string) => void;
  setValue: (key: string, value: string) => void;
  remove: (key: string) => void;
};

type VariableRowProps = { line: KvLine; masked: boolean; actions: RowActions; style?: CSSProperties };

export const ROW_HEIGHT = 36;
export const ROW_GAP = 8;

/** One `kv` line: key field, value field (hidden while masked), remove button. */
export const VariableRow = memo(function VariableRow({ line, masked, actions, style }: VariableRowProps) {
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

  const removeLabel = `Remove ${line.key}`;
  return (
    <div className="grid grid-cols-[1fr_2fr_auto] items-center gap-3" style={style}>
      <Input
        ref={keyInput}
        aria-label="Key"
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
        aria-label={`Value of ${line.key}`}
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
