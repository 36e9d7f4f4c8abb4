// A field whose text lives only in its live value, never in its markup. For
// a controlled field React also writes the value into the `value` attribute
// (of an input) or the text content (of a textarea), so any serialisation of
// the page, or anything reading attributes, would hold a secret the field
// shows as dots. The field is left uncontrolled instead, and its value is
// set as a property after each render.

import { useLayoutEffect, useReducer, type RefObject } from "react";

/**
 * Keeps the field in `ref` showing `value`. Call the returned function after
 * handing a change on: when the change is refused (the value stays as it
 * was), the render it causes puts the field back, as a controlled field is.
 * Declare it before effects that move the caret, so they see the new text.
 */
export function useLiveValue(ref: RefObject<HTMLInputElement | HTMLTextAreaElement | null>, value: string): () => void {
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  useLayoutEffect(() => {
    const field = ref.current;
    // Only when it differs: writing the same text again would move the caret to the end.
    if (field && field.value !== value) field.value = value;
  });
  return redraw;
}
