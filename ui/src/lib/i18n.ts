// Translation service: five tables, English as fallback, the key itself when
// even English lacks it. Initialised synchronously at import so the first
// drawing is already in the stored language.

import i18n from "i18next";
import { de } from "@/lib/locales/de";
import { en, type TranslationKey, type TranslationTable } from "@/lib/locales/en";
import { es } from "@/lib/locales/es";
import { ja } from "@/lib/locales/ja";
import { ptBR } from "@/lib/locales/pt-BR";
import { browserStorage, LANGUAGE_KEY, type KeyValueStorage } from "@/lib/storage";

export type { TranslationKey } from "@/lib/locales/en";

/** The five languages, in the order the language select lists them. */
export const LANGUAGES = ["en", "es", "pt-BR", "ja", "de"] as const;

export type LanguageCode = (typeof LANGUAGES)[number];

export const FALLBACK_LANGUAGE: LanguageCode = "en";

export const TABLES = { en, es, "pt-BR": ptBR, ja, de } as const satisfies Record<LanguageCode, TranslationTable>;

/** The language's name in that language ("Deutsch", "日本語"), whatever language is current. */
export function languageName(code: LanguageCode): string {
  return TABLES[code].languageName;
}

/** True only for one of the five codes, spelled exactly ("pt-br" is not one). */
export function isLanguageCode(value: unknown): value is LanguageCode {
  return typeof value === "string" && LANGUAGES.some((code) => code === value);
}

/** The stored language when it is exactly a supported code, else null. */
export function storedLanguage(storage: KeyValueStorage = browserStorage): LanguageCode | null {
  const value = storage.getItem(LANGUAGE_KEY);
  return isLanguageCode(value) ? value : null;
}

// React finds the service through its provider (the views are loaded after
// this module, in a chunk of their own); `react` holds the options it reads.
void i18n.init({
  resources: Object.fromEntries(
    Object.entries(TABLES).map(([code, table]) => [code, { translation: table }]),
  ),
  lng: storedLanguage() ?? FALLBACK_LANGUAGE,
  fallbackLng: FALLBACK_LANGUAGE,
  load: "currentOnly",
  initAsync: false,
  returnNull: false,
  // Keys are flat names; "." or ":" in a key must not be read as a path.
  keySeparator: false,
  nsSeparator: false,
  // Views render text nodes, never markup, so values go in unescaped.
  interpolation: { escapeValue: false },
  react: { useSuspense: false },
});

/** The current language, "en" when the service holds anything else. */
export function currentLanguage(): LanguageCode {
  return isLanguageCode(i18n.language) ? i18n.language : FALLBACK_LANGUAGE;
}

// The document's language attribute follows the current language, so screen
// readers speak the texts in the right voice and the web view picks fonts
// and glyph forms for that script (Japanese rather than Chinese ones).
function followLanguage(): void {
  if (typeof document !== "undefined") document.documentElement.lang = currentLanguage();
}
followLanguage();
i18n.on("languageChanged", followLanguage);

/** Makes `code` current and remembers it for the next start. */
export function switchLanguage(code: LanguageCode, storage: KeyValueStorage = browserStorage): void {
  storage.setItem(LANGUAGE_KEY, code);
  applyLanguage(code);
}

/** Makes `code` current without storing it (the stored value is already it). */
export function applyLanguage(code: LanguageCode): void {
  void i18n.changeLanguage(code);
}

/** Lookup in the current language, with placeholders filled in. */
export function translate(key: TranslationKey, values?: Record<string, unknown>): string {
  return String(i18n.t(key, values));
}

export type Translate = typeof translate;

export { i18n };
