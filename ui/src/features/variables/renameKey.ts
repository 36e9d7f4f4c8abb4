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
 * Where the caret belongs after `typed` became normalizeKey(typed): after the
 * normalised form of what stood before it.
 */
export function caretAfterNormalize(typed: string, caret: number): number {
  return typed.slice(0, caret).toUpperCase().replace(/\s+/g, "_").length;
}
