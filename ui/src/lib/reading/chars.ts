// Character classes and small scanning helpers shared by the loader readers.
// Each loader has its own idea of what a blank is; the names say whose.

/** Go's unicode.IsSpace: what Go code means by white space in general. */
export function isGoSpace(code: number): boolean {
  if (code <= 0x20) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  if (code < 0x85) return false;
  return (
    code === 0x85 ||
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000
  );
}

/**
 * The narrower blank of the two Go readers: space, tab, vertical tab, form
 * feed, carriage return, U+0085 and U+00A0, but never a line feed.
 */
export function isGoBlank(code: number): boolean {
  return code === 0x20 || code === 0x09 || code === 0x0b || code === 0x0c || code === 0x0d || code === 0x85 || code === 0xa0;
}

/** Python's str.isspace (and `\s` in its patterns), which also counts U+001C to U+001F. */
export function isPythonSpace(code: number): boolean {
  if (code <= 0x20) return code === 0x20 || (code >= 0x09 && code <= 0x0d) || (code >= 0x1c && code <= 0x1f);
  return code >= 0x85 && isGoSpace(code);
}

/** A Python blank that is not a line end (`[^\S\r\n]`). */
export function isPythonBlank(code: number): boolean {
  return code !== 0x0a && code !== 0x0d && isPythonSpace(code);
}

const LETTER_OR_NUMBER = /^[\p{L}\p{N}]$/u;

/** Go's unicode.IsLetter || unicode.IsNumber, for one code point. */
export function isLetterOrNumber(codePoint: number): boolean {
  if (codePoint < 0x80) return isAsciiDigit(codePoint) || isAsciiLetter(codePoint);
  return LETTER_OR_NUMBER.test(String.fromCodePoint(codePoint));
}

/** A to Z, a to z. */
export function isAsciiLetter(code: number): boolean {
  const lower = code | 0x20;
  return lower >= 0x61 && lower <= 0x7a;
}

/** 0 to 9. */
export function isAsciiDigit(code: number): boolean {
  return code >= 0x30 && code <= 0x39;
}

/** A quote or a backslash: what may carry a value or a statement past the end of its line. */
export const QUOTE_OR_ESCAPE = /['"`\\]/;

// The characters the readers look for, by name.
export const TAB = 0x09;
export const LINE_FEED = 0x0a;
export const CARRIAGE_RETURN = 0x0d;
export const SPACE = 0x20;
export const EXCLAMATION_MARK = 0x21;
export const DOUBLE_QUOTE = 0x22;
export const HASH = 0x23;
export const DOLLAR = 0x24;
export const SINGLE_QUOTE = 0x27;
export const LEFT_PARENTHESIS = 0x28;
export const RIGHT_PARENTHESIS = 0x29;
export const PLUS = 0x2b;
export const DASH = 0x2d;
export const DOT = 0x2e;
export const COLON = 0x3a;
export const SEMICOLON = 0x3b;
export const EQUALS = 0x3d;
export const QUESTION_MARK = 0x3f;
export const LEFT_BRACKET = 0x5b;
export const BACKSLASH = 0x5c;
export const RIGHT_BRACKET = 0x5d;
export const UNDERSCORE = 0x5f;
export const BACKTICK = 0x60;
export const LEFT_BRACE = 0x7b;
export const RIGHT_BRACE = 0x7d;
export const TILDE = 0x7e;
export const BYTE_ORDER_MARK = 0xfeff;

/** The offset of the line feed that ends the line holding `from`, or the text's length. */
export function lineEnd(text: string, from: number): number {
  const at = text.indexOf("\n", from);
  return at === -1 ? text.length : at;
}

/** The offset where the line after the one holding `from` starts, or the text's length. */
export function nextLineStart(text: string, from: number): number {
  const at = text.indexOf("\n", from);
  return at === -1 ? text.length : at + 1;
}

/** Whether a line feed lies in text[from, to). */
export function hasLineFeed(text: string, from: number, to: number): boolean {
  const at = text.indexOf("\n", from);
  return at !== -1 && at < to;
}
