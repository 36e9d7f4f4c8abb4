import { Fragment, memo, useLayoutEffect, useMemo, useRef, useState, type ChangeEvent, type CSSProperties, type KeyboardEvent, type Ref } from "react";
import { MASK, maskValue } from "@/lib/mask";
import type { ExpandedValue } from "@/lib/reading/expand/expand";
import { Trash2, TriangleAlert } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { cn } from "@/components/ui/cn";
import { Input } from "@/components/ui/input";
import { Textarea } from "@/components/ui/textarea";
import { useLiveValue } from "@/components/ui/live-value";
import type { LoaderId } from "@/lib/reading/reading";
import { othersReadDifferently } from "@/lib/reading/writeBack";
import { caretAfterNormalize } from "@/features/variables/renameKey";
import { useUsageSlot } from "@/state/usageSlot";

export type RowActions = {
  /**
   * Renames the row's key to what was typed: "refused" leaves it as it was
   * (not a key every loader reads), and so does "notWritten" (the loader
   * would not read the value back under it; the status line says so).
   */
  rename: (key: string, text: string) => "renamed" | "refused" | "notWritten" | "empty";
  setValue: (key: string, value: string) => void;
  remove: (key: string) => void;
  /** The row took the focus it was asked for; the request can go. */
  focused: () => void;
};

/**
 * Asks one row to move focus to its key field (its text selected with
 * `select`), or to its value field; a new record for every ask.
 */
export type FocusRequest = { index: number; field?: "key" | "value"; select?: boolean };

/**
 * The most characters a value field takes: a text field of the web view cuts
 * longer text at the next keystroke, so a longer value is shown read-only
 * rather than edited there.
 */
export const FIELD_LIMIT = 524_288;

type VariableRowProps = {
  /** The variable's key, and the value the project's loader reads for it (its last assignment). */
  name: string;
  value: string;
  /** The text of the lines of that last assignment, as the file has them. */
  written: string;
  loader: LoaderId;
  /** The sentence of the variable's first problem, shown under the row; null when it has none. */
  problem?: string | null;
  /** What the loader makes of the value when it holds a reference; null when it holds none the loader expands. */
  readsAs?: ExpandedValue | null;
  masked: boolean;
  actions: RowActions;
  /** Set only on the row asked to take the focus. */
  focusRequest?: FocusRequest | null;
  /**
   * For a list that draws only the rows in view: the row's place in it, the
   * ref that measures it, and how far down it stands.
   */
  index?: number;
  measureRef?: Ref<HTMLDivElement>;
  top?: number;
};

export const ROW_HEIGHT = 36;
export const ROW_GAP = 8;
const LINE_HEIGHT = 20;

/** The height a row takes before it is measured: a multi-line value shows every line. */
export function estimatedRowHeight(value: string): number {
  let lines = 1;
  for (let at = value.indexOf("\n"); at !== -1; at = value.indexOf("\n", at + 1)) lines++;
  return lines === 1 ? ROW_HEIGHT : lines * LINE_HEIGHT + 18;
}

/** One variable: key field, value field (hidden while masked), remove button, and a note when needed. */
export const VariableRow = memo(function VariableRow({
  name,
  value,
  written,
  loader,
  problem = null,
  readsAs = null,
  masked,
  actions,
  focusRequest,
  index,
  measureRef,
  top,
}: VariableRowProps) {
  const { t } = useTranslation();
  const keyInput = useRef<HTMLInputElement>(null);
  const [keyRefused, setKeyRefused] = useState(false);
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
  }, [name, keyRefused]);

  // Asked once: the request is dropped as soon as it is served, so a row that
  // a long list draws anew while scrolling does not take the focus again.
  useLayoutEffect(() => {
    const input = keyInput.current;
    if (!focusRequest || !input) return;
    const value = input.closest("[data-variable-row]")?.querySelector<HTMLElement>("[data-value-field]");
    if (focusRequest.field === "value" && value) value.focus();
    else {
      input.focus();
      if (focusRequest.select) input.select();
    }
    actions.focused();
  }, [focusRequest, actions]);

  const differs = useMemo(() => othersReadDifferently(written, name, loader), [written, name, loader]);
  const tooLong = value.length > FIELD_LIMIT;
  const removeLabel = t("removeLabel", { key: name });
  const usage = useUsageSlot()?.(name) ?? null;
  // Built here from a number, so that a row whose place did not change is not drawn again.
  const style: CSSProperties | undefined =
    top === undefined ? undefined : { position: "absolute", top: 0, left: 0, width: "100%", transform: `translateY(${top}px)` };
  return (
    <div className="flex flex-col gap-1" style={style} data-index={index} ref={measureRef} data-variable-row>
      <div className="grid grid-cols-[var(--key-col,1fr)_minmax(0,1fr)_auto] items-start gap-3">
        <KeyField
          inputRef={keyInput}
          name={name}
          label={t("keyLabel")}
          onChange={(event) => {
            const { value: typed, selectionStart } = event.target;
            const caret = selectionStart ?? typed.length;
            caretAfterRename.current = caretAfterNormalize(typed, caret);
            const outcome = actions.rename(name, typed);
            setKeyRefused(outcome === "refused");
            // The key stays as it was: the caret goes back to where the refused text went in.
            if (outcome === "refused" || outcome === "notWritten") {
              caretAfterRename.current = Math.max(0, caret - (typed.length - name.length));
            }
          }}
          onBlur={() => setKeyRefused(false)}
        />
        <ValueField
          label={t("valueLabel", { key: name })}
          title={t("valueNewLine")}
          value={value}
          masked={masked}
          readOnly={tooLong}
          onChange={(next) => actions.setValue(name, next)}
        />
        <Button
          variant="ghost"
          size="icon"
          aria-label={removeLabel}
          title={removeLabel}
          onClick={() => actions.remove(name)}
        >
          <Trash2 aria-hidden="true" />
        </Button>
      </div>
      {readsAs !== null && (
        <div className="grid grid-cols-[var(--key-col,1fr)_minmax(0,1fr)_auto] gap-3 text-xs text-muted-foreground">
          <p className="col-start-2 break-all">
            {t("readsAs", { value: maskValue(readsAs.value, masked) })}
            {readsAs.outside.length > 0 && <> {t("readsAsOutside", { names: readsAs.outside.join(", ") })}</>}
          </p>
        </div>
      )}
      {usage !== null && (
        <div className="grid grid-cols-[var(--key-col,1fr)_minmax(0,1fr)_auto] gap-3 text-xs text-muted-foreground">
          <div className="min-w-0">{usage}</div>
        </div>
      )}
      {keyRefused && (
        <div className="grid grid-cols-[var(--key-col,1fr)_minmax(0,1fr)_auto] gap-3 text-xs text-destructive">
          <p role="alert">{t("keyRefused")}</p>
        </div>
      )}
      {(tooLong || differs || problem !== null) && (
        <div className="grid grid-cols-[var(--key-col,1fr)_minmax(0,1fr)_auto] gap-3 text-xs text-warning">
          <p className="col-start-2 flex items-start gap-1">
            {problem !== null && <TriangleAlert aria-hidden="true" className="mt-px size-3.5 shrink-0" />}
            <span>
              {tooLong && t("valueTooLong")} {problem ?? (differs && t("otherLoadersDiffer"))}
            </span>
          </p>
        </div>
      )}
    </div>
  );
});

/** How many characters of key the key column takes at most; a longer key wraps. */
export const KEY_COLUMN_CHARS = 24;

/** The key column's width for keys of at most `longest` characters: as wide as they need, up to the limit. */
export function keyColumnWidth(longest: number): string {
  // The field's padding and border beside the characters of its mono font.
  return `calc(${Math.max(8, Math.min(longest, KEY_COLUMN_CHARS)) + 1}ch + 26px)`;
}

type KeyFieldProps = {
  inputRef: Ref<HTMLInputElement>;
  name: string;
  label: string;
  onChange: (event: ChangeEvent<HTMLInputElement>) => void;
  onBlur: () => void;
};

/**
 * The key's field, in a mono font. A key longer than the column shows
 * wrapped after its underscores (never inside a word) while the field is not
 * being typed in; typing happens in the field itself, laid over that text.
 * Enter goes on to the value, and the whole key is the field's tooltip.
 */
function KeyField({ inputRef, name, label, onChange, onBlur }: KeyFieldProps) {
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    const row = event.currentTarget.closest("[data-variable-row]");
    row?.querySelector<HTMLElement>("[data-value-field]")?.focus();
  };
  const field = (
    <Input
      ref={inputRef}
      aria-label={label}
      value={name}
      title={name}
      spellCheck={false}
      autoComplete="off"
      onChange={onChange}
      onBlur={onBlur}
      onKeyDown={onKeyDown}
      className={cn(
        "font-mono",
        name.length > KEY_COLUMN_CHARS && "absolute inset-0 h-full bg-transparent text-transparent focus:bg-background focus:text-foreground",
      )}
    />
  );
  if (name.length <= KEY_COLUMN_CHARS) return field;
  return (
    <div className="relative min-w-0">
      <div
        aria-hidden="true"
        data-key-wrapped
        className="min-h-9 rounded-md border border-transparent px-3 py-2 font-mono text-sm leading-5 [overflow-wrap:anywhere]"
      >
        {name.split(/(?<=_)/).map((part, index) => (
          <Fragment key={index}>
            {index > 0 && <wbr />}
            {part}
          </Fragment>
        ))}
      </div>
      {field}
    </div>
  );
}

type ValueFieldProps = {
  label: string;
  /** The field's tooltip: how to start a new line. */
  title: string;
  value: string;
  masked: boolean;
  readOnly: boolean;
  onChange: (value: string) => void;
};

/**
 * A one-line field for a one-line value, a field of as many lines as the
 * value has otherwise. Shift+Enter puts a line feed where the caret is. A
 * value that gains or loses its last line feed changes the kind of field:
 * the new field takes over the focus and the caret.
 */
function ValueField({ label, title, value, masked, readOnly, onChange }: ValueFieldProps) {
  const field = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  // Where the caret stands after the user's last edit, until it is drawn.
  const caret = useRef<number | null>(null);
  const multiline = value.includes("\n");
  const [focused, setFocused] = useState(false);
  const changed = useLiveValue(field, value);

  useLayoutEffect(() => {
    const at = caret.current;
    caret.current = null;
    const element = field.current;
    if (at === null || !element) return;
    if (element.ownerDocument.activeElement !== element) element.focus();
    if (element.selectionStart !== at || element.selectionEnd !== at) element.setSelectionRange(at, at);
  }, [value, multiline]);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || !event.shiftKey || readOnly) return;
    event.preventDefault();
    const { selectionStart, selectionEnd } = event.currentTarget;
    const start = selectionStart ?? value.length;
    caret.current = start + 1;
    onChange(`${value.slice(0, start)}\n${value.slice(selectionEnd ?? start)}`);
    changed();
  };
  const common = {
    ref: field,
    "aria-label": label,
    title,
    "data-value-field": true,
    readOnly,
    spellCheck: false,
    autoComplete: "off",
    onKeyDown,
    onChange: (event: { target: { value: string; selectionStart: number | null } }) => {
      caret.current = event.target.selectionStart;
      onChange(event.target.value);
      changed();
    },
  };
  // At rest a hidden value shows the page's fixed dots over its field, whose
  // own dots (one per character) and lines are not drawn: neither its length
  // nor its number of lines shows. While the field has the focus it is
  // edited as any password field is.
  const atRest = masked && !focused;
  const hide = atRest && "text-transparent selection:bg-transparent";
  const rest = {
    onFocus: () => setFocused(true),
    onBlur: () => setFocused(false),
    "data-masked-at-rest": atRest || undefined,
  };
  const field_ = !multiline ? (
    <Input {...common} {...rest} type={masked ? "password" : "text"} className={cn(hide)} />
  ) : (
    <Textarea
      {...common}
      {...rest}
      rows={atRest ? 1 : value.split("\n").length}
      data-masked={masked || undefined}
      className={cn("min-h-0 resize-none py-2 leading-5", masked && "[-webkit-text-security:disc]", hide, atRest && "overflow-hidden")}
    />
  );
  return (
    <span className="relative block min-w-0">
      {field_}
      {atRest && value !== "" && (
        <span aria-hidden="true" data-mask-dots className="pointer-events-none absolute inset-y-0 left-3 flex items-center text-sm">
          {MASK}
        </span>
      )}
    </span>
  );
}
