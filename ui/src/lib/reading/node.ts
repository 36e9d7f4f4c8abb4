// How Node's `dotenv` package reads an env file (the reading most JavaScript
// tools share). It runs one pattern over the whole text rather than reading
// line by line, and its quirks follow from that pattern, so the pattern is
// the same here: a quoted value may run over several lines, a bare value ends
// at the first "#", a line the pattern cannot match is skipped without a word,
// and nothing is ever expanded.

import type { Assignment, LoaderReader, QuoteStyle } from "@/lib/reading/types";

// Group 1 the key, group 2 the value as written (with blanks around it).
// `\s` crosses line ends here exactly as it does in the loader, so blank
// lines before a key and a comment line after a value belong to the match.
const LINE =
  /(?:^|^)\s*(?:export\s+)?([\w.-]+)(?:\s*=\s*?|:\s+?)(\s*'(?:\\'|[^'])*'|\s*"(?:\\"|[^"])*"|\s*`(?:\\`|[^`])*`|[^#\r\n]+)?\s*(?:#.*)?(?:$|$)/dgm;
const OUTER_QUOTES = /^(['"`])([\s\S]*)\1$/gm;
const QUOTES: Record<string, QuoteStyle> = { "'": "single", '"': "double", "`": "backtick" };
const BLANK = /\s/;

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
    const indices = match.indices!;
    const [keyStart, keyEnd] = indices[1]!;
    const written = match[2];
    let valueStart: number;
    let valueEnd: number;
    if (written === undefined) {
      valueStart = valueEnd = afterSeparator(text, keyEnd);
    } else {
      const [groupStart, groupEnd] = indices[2]!;
      valueStart = groupStart;
      valueEnd = groupEnd;
      while (valueStart < valueEnd && BLANK.test(text[valueStart]!)) valueStart += 1;
      while (valueEnd > valueStart && BLANK.test(text[valueEnd - 1]!)) valueEnd -= 1;
    }
    const trimmed = (written ?? "").trim();
    let value = trimmed.replace(OUTER_QUOTES, "$2");
    const quote = value !== trimmed ? QUOTES[trimmed[0]!]! : "none";
    if (trimmed[0] === '"') value = value.replace(/\\n/g, "\n").replace(/\\r/g, "\r");
    assignments.push({
      key: match[1]!,
      value,
      keyStart,
      keyEnd,
      valueStart,
      valueEnd,
      quote,
      hasExport: /^\s*export\s/.test(text.slice(match.index, keyStart)),
      expands: false,
    });
  }
  return { assignments, problems: [] };
};

// Just after "=" (or ": " in the other form the loader takes), where an empty
// value stands.
function afterSeparator(text: string, keyEnd: number): number {
  let at = keyEnd;
  while (at < text.length && BLANK.test(text[at]!)) at += 1;
  return text[at] === ":" ? at + 2 : at + 1;
}
