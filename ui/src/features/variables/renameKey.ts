import type { EnvLine, KvLine } from "@/lib/types";

/**
 * The key a typed text becomes: upper case, every whitespace run (leading and
 * trailing ones too) turned into one "_". Null when the text is only
 * whitespace: a key is never erased down to nothing.
 */
export function normalizeKey(text: string): string | null {
  if (text.trim() === "") return null;
  return text.toUpperCase().replace(/\s+/g, "_");
}

/**
 * The lines with exactly `target` (found by identity, not by key) replaced by
 * a copy carrying `key`; the copy drops `raw` so it is written from its fields.
 * Other lines with the old key stay as they are.
 */
export function renameLine(lines: readonly EnvLine[], target: KvLine, key: string): EnvLine[] {
  return lines.map((line) =>
    line === target ? { kind: "kv", key, value: target.value, hasExport: target.hasExport } : line,
  );
}

/**
 * Where the caret belongs after `typed` became normalizeKey(typed): after the
 * normalised form of what stood before it.
 */
export function caretAfterNormalize(typed: string, caret: number): number {
  return typed.slice(0, caret).toUpperCase().replace(/\s+/g, "_").length;
}
