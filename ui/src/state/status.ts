// The status line beside the project's name. It holds a translation key and
// its values rather than finished text, so a line set before the language
// changes is drawn in the new language.

import type { TranslationKey } from "@/lib/i18n";

export type StatusText =
  | { key: TranslationKey; values?: Record<string, string | number> }
  /** A fault inside the page (say, no bridge) that carries its own message; not in the tables. */
  | { text: string };

/** The line as shown, looked up with `t` in the current language. */
export function statusLine(
  status: StatusText,
  t: (key: TranslationKey, values?: Record<string, string | number>) => string,
): string {
  return "text" in status ? status.text : t(status.key, status.values);
}
