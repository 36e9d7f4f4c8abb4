// How Node's `dotenv` package reads an env file (the reading most JavaScript
// tools share). It runs one pattern over the whole text rather than reading
// line by line, and its quirks follow from that pattern, so the pattern is
// the same here: a quoted value may run over several lines, a bare value ends
// at the first "#", a line the pattern cannot match is skipped without a word,
// and nothing is ever expanded.

import type { Assignment, EditedLines, FileReading, LoaderReader, QuoteStyle, Reader, Variable } from "@/lib/reading/types";
import { at, lineOf } from "@/lib/reading/fileReading";
import { QUOTE_OR_ESCAPE } from "@/lib/reading/chars";

// The loader's pattern, with what comes before the key (group 1) and the
// separator (group 3) captured too, so that offsets follow from the lengths
// of the groups (cheaper than asking the engine for indices). Group 2 is the
// key, group 4 the value as written (with blanks around it). `\s` crosses
// line ends here exactly as it does in the loader, so blank lines before a
// key and a comment line after a value belong to the match.
// Each quoted value is written as its "unrolled" equivalent: the loader's
// `"(?:\\"|[^"])*"` becomes `"[^"\\]*(?:\\"?[^"\\]*)*"`, the same strings
// tried in the same order, which WebKit's engine matches in a straight
// loop: the loader's form took it 75 times as long (1.5 µs a character).
const LINE =
  /((?:^|^)\s*(?:export\s+)?)([\w.-]+)(\s*=\s*?|:\s+?)(\s*'[^'\\]*(?:\\'?[^'\\]*)*'|\s*"[^"\\]*(?:\\"?[^"\\]*)*"|\s*`[^`\\]*(?:\\`?[^`\\]*)*`|[^#\r\n]+)?\s*(?:#.*)?(?:$|$)/gm;
const OUTER_QUOTES = /^(['"`])([\s\S]*)\1$/gm;
const QUOTES: Record<string, QuoteStyle> = { "'": "single", '"': "double", "`": "backtick" };
const BLANK = /\s/;
// The characters `\s` matches below U+00A0; the rest are rare in values.
const isBlank = (code: number) =>
  code === 0x20 || (code >= 0x09 && code <= 0x0d) || (code >= 0xa0 && BLANK.test(String.fromCharCode(code)));

export const readNode: LoaderReader = (source) => {
  // The loader turns every "\r" into a line end before it reads; one
  // character for one keeps the offsets.
  const text = source.includes("\r") ? source.replaceAll("\r", "\n") : source;
  const assignments: Assignment[] = [];
  LINE.lastIndex = 0;
  for (let match = LINE.exec(text); match !== null; match = LINE.exec(text)) {
    // An empty match cannot happen (a key takes one character at least),
    // but a pattern that could not move on must not loop forever.
    if (match[0] === "") {
      LINE.lastIndex += 1;
      continue;
    }
    const keyStart = match.index + match[1]!.length;
    const keyEnd = keyStart + match[2]!.length;
    const written = match[4];
    let valueStart = keyEnd + match[3]!.length;
    let valueEnd = valueStart;
    if (written !== undefined) {
      valueEnd = valueStart + written.length;
      while (valueStart < valueEnd && isBlank(text.charCodeAt(valueStart))) valueStart += 1;
      while (valueEnd > valueStart && isBlank(text.charCodeAt(valueEnd - 1))) valueEnd -= 1;
    }
    const trimmed = written === undefined ? "" : text.slice(valueStart, valueEnd);
    const opening = QUOTES[trimmed[0] ?? ""];
    // Only a value that starts with a quote can lose one.
    let value = opening ? trimmed.replace(OUTER_QUOTES, "$2") : trimmed;
    const quote = opening && value !== trimmed ? opening : "none";
    if (opening === "double" && value.includes("\\")) value = value.replace(/\\n/g, "\n").replace(/\\r/g, "\r");
    assignments.push({
      key: match[2]!,
      value,
      keyStart,
      keyEnd,
      valueStart,
      valueEnd,
      quote,
      hasExport: match[1]!.includes("export"),
      expands: false,
    });
  }
  return { assignments, problems: [] };
};

// What the pattern lets a line take over from the line above it: a
// separator or a quoted value (its blanks cross line ends).
const CONTINUES_ABOVE = /^[\s\uFEFF]*[=:'"`]/;

/**
 * The pattern lets "=" and a value start on a later line: an empty value may
 * take a quoted one from below, and a line that starts with "=" or a quote
 * may be taken by the line above. A value that starts with a quote that
 * never closes is read bare, until a quote further down closes it: one in
 * the new lines, or one the edit adds below an old one.
 */
function editStaysLocal({ before, fragment, oldLast, added }: EditedLines): boolean {
  if (fragment.variables.some((variable) => variable.valueStart === variable.valueEnd)) return false;
  for (let line = 0; line < added; line++) if (CONTINUES_ABOVE.test(lineOf(fragment, line))) return false;
  const count = before.lineStarts.length;
  let below = oldLast + 1;
  while (below < count && before.lines[below]!.kind === "blank") below++;
  if (below < count && CONTINUES_ABOVE.test(lineOf(before, below))) return false;
  if (fragment.variables.some(opensUnclosedQuote(fragment))) return false;
  const unclosedBefore = opensUnclosedQuote(before);
  for (let index = 0; index < before.variables.length && before.variables[index]!.first <= oldLast; index++) {
    if (unclosedBefore(before.variables[index]!)) return false;
  }
  return true;
}

/** Whether a variable of `reading` is read bare although it starts with a quote (or an escape). */
function opensUnclosedQuote(reading: FileReading): (variable: Variable) => boolean {
  return (variable) => variable.quote === "none" && QUOTE_OR_ESCAPE.test(reading.text[at(reading, variable).valueStart] ?? "");
}

export const nodeReader: Reader = { read: readNode, editStaysLocal };
