import { afterEach, describe, expect, test, vi } from "vitest";
import { currentLanguage, i18n, languageName, LANGUAGES, storedLanguage, switchLanguage, TABLES, translate } from "@/lib/i18n";
import { LANGUAGE_KEY } from "@/lib/storage";

const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((match) => match[1]).sort();

afterEach(() => {
  localStorage.clear();
  void i18n.changeLanguage("en");
});

describe("translation tables", () => {
  const english = TABLES.en;

  test("English has the 53 keys of the texts with the language's own name, the 6 spoken names, two texts of 3 plural forms, the 12 texts about unsaved edits, the 18 about project health (2 of them plural forms), the 2 of the raw editor and the 20 of its search panel, go-to-line prompt and announcements, the page's start failure, the 6 about reading values as a loader does, the 63 of the problems found in a file (3 of them plural forms) and their fixes, the 4 of the status line, the 6 that orient in the table and the folder, the 13 that say a failure with its path (one of them about a folder) or try again, the 44 of searching all files and changing many at once (5 of them plural forms), the 16 of the keyboard shortcuts, and the 15 of what the program sees (its environment per mode and the references its loader expands), and the 9 of where the code reads each variable (one of them plural forms), and the 29 of each file's history and the questions a save asks (2 of them plural forms)", () => {
    expect(Object.keys(english)).toHaveLength(326);
  });

  test.each(LANGUAGES)("%s has the same keys and placeholders as English", (code) => {
    const table: Record<string, string> = TABLES[code];
    expect(Object.keys(table).sort()).toEqual(Object.keys(english).sort());
    for (const [key, text] of Object.entries(english)) {
      expect(placeholders(table[key]!), key).toEqual(placeholders(text));
      expect(table[key]!.trim(), key).not.toBe("");
    }
  });

  // These tables were once written without accents, umlauts and "ß": the
  // words must be there as spelled, and none of the old spellings is left
  // (matched as whole words, so "mas" does not catch "problemas").
  test.each([
    [
      "de",
      ["Zurücksetzen", "Schlüssel", "Änderungen", "übersprungen", "zurücklesen", "Anführungszeichen", "Schließen", "Groß-", "auswählen", "Überschreiben", "lädt", "Rückgängig"],
      ["Zurucksetzen", "Schlussel", "Anderungen", "andern", "ubersprungen", "zurucklesen", "Anfuhrungszeichen", "Schliessen", "schliessen", "Gross", "auswahlen", "ausgewahlt", "hinzufugen", "Hinzugefugt", "geandert", "geoffnet", "offnen", "Uberschreiben", "uberein", "Ruckgangig", "ladt", "enthalt", "fuhren", "Loscht", "geloscht", "zuruck", "Wahle", "regularer", "wurden diesen"],
    ],
    [
      "es",
      ["Configuración", "Línea", "pestaña", "corrección", "Añadir", "¿Descartar", "Carácter", "vacía", "Aún", "aquí", "así", "más", "Ningún", "última", "página", "omitió"],
      ["Configuracion", "Linea", "linea", "pestana", "correccion", "Anadir", "Caracter", "caracter", "vacia", "Aun", "aqui", "asi", "mas", "Ningun", "ultima", "pagina", "omitio", "expresion", "Seleccion", "notificacion", "cambio en", "modifico", "despues", "estan", "esta rastreado", "leerian", "ignoraria", "minusculas", "mayusculas", "como se ve"],
    ],
    [
      "pt-BR",
      ["Configurações", "não", "é rastreado", "Você", "Variáveis", "possível", "histórico", "alterações", "espaços", "começa", "hífen", "pôde", "contém", "são", "lê"],
      ["Configuracoes", "nao", "Nao", "voce", "Voce", "Variaveis", "variavel", "possivel", "historico", "alteracao", "alteracoes", "edicoes", "espacos", "comeca", "hifen", "contem", "sao", "e rastreado", "e definida", "e usada", "e fechada", "concluida", "proximo", "expressao", "ocorrencia", "ocorrencias", "substituidas", "Selecao", "icone", "notificacao", "Notificacoes", "referencia", "ultima", "maiusculas", "minusculas", "inicio", "correcao", "pagina", "le", "so", "esta escrito", "estao"],
    ],
  ] as const)("%s is spelled with its own letters", (code, spelled, asciiSpellings) => {
    const texts = Object.values(TABLES[code]).join("\n");
    for (const word of spelled) expect(texts).toContain(word);
    for (const word of asciiSpellings) expect(texts).not.toMatch(new RegExp(`(?<!\\p{L})${word}(?!\\p{L})`, "u"));
  });

  test("Japanese ends sentences with an ideographic full stop", () => {
    for (const [key, text] of Object.entries(english)) {
      const japanese: string = TABLES.ja[key as keyof typeof english];
      if (text.endsWith("...")) expect(japanese, key).toMatch(/[^.]\.\.\.$/);
      else if (text.endsWith(".")) expect(japanese, key).toMatch(/。$/);
      else expect(japanese, key).not.toMatch(/[.。]$/);
    }
  });

  // The rows that every language must carry word for word.
  test.each([
    ["appTitle", ["Tessary", "Tessary", "Tessary", "Tessary"]],
    [
      "settingsDescription",
      [
        "Personaliza cómo se ve y funciona Tessary.",
        "Personalize como o Tessary aparece e funciona.",
        "Tessary の表示と動作をカスタマイズします。",
        "Passe Aussehen und Verhalten von Tessary an.",
      ],
    ],
    ["languageName", ["Español", "Português (Brasil)", "日本語", "Deutsch"]],
    ["envFiles", ["Archivos env", "Arquivos env", "Env ファイル", "Env-Dateien"]],
    ["raw", ["Crudo", "Bruto", "テキスト", "Roh"]],
    ["diff", ["Diff", "Diff", "差分", "Diff"]],
    [
      "scanSuccessDescription_one",
      [
        "Se encontró {{count}} proyecto.",
        "{{count}} projeto encontrado.",
        "{{count}} 件のプロジェクトが見つかりました。",
        "{{count}} Projekt gefunden.",
      ],
    ],
    [
      "scanSuccessDescription_other",
      [
        "Se encontraron {{count}} proyectos.",
        "{{count}} projetos encontrados.",
        "{{count}} 件のプロジェクトが見つかりました。",
        "{{count}} Projekte gefunden.",
      ],
    ],
    [
      "duplicateKeys",
      [
        "Claves duplicadas detectadas: {{keys}}",
        "Chaves duplicadas detectadas: {{keys}}",
        "重複キーを検出: {{keys}}",
        "Doppelte Schlüssel gefunden: {{keys}}",
      ],
    ],
    ["added", ["Agregado: {{after}}", "Adicionado: {{after}}", "追加: {{after}}", "Hinzugefügt: {{after}}"]],
    ["removed", ["Eliminado: {{before}}", "Removido: {{before}}", "削除: {{before}}", "Entfernt: {{before}}"]],
    ["updated", Array(4).fill("{{before}} -> {{after}}")],
    [
      "fileSavedDescription",
      [
        "Agregados: {{added}}, Actualizados: {{updated}}, Eliminados: {{removed}}{{backup}}",
        "Adicionados: {{added}}, Atualizados: {{updated}}, Removidos: {{removed}}{{backup}}",
        "追加: {{added}}, 更新: {{updated}}, 削除: {{removed}}{{backup}}",
        "Hinzugefügt: {{added}}, Aktualisiert: {{updated}}, Entfernt: {{removed}}{{backup}}",
      ],
    ],
    ["fileSavedWithBackupSuffix", [" (la versión anterior queda en el historial).", " (a versão anterior fica no histórico).", " (前のバージョンは履歴に残ります)。", " (die vorige Fassung bleibt im Verlauf)."]],
    ["fileSavedWithoutBackupSuffix", [".", ".", "。", "."]],
  ] as const)("fixed row %s", (key, [es, ptBR, ja, de]) => {
    expect([TABLES.es[key], TABLES["pt-BR"][key], TABLES.ja[key], TABLES.de[key]]).toEqual([es, ptBR, ja, de]);
  });
});

describe("lookup", () => {
  test("fills placeholders without escaping markup", () => {
    expect(translate("duplicateKeys", { keys: "<b>A</b>, B&C" })).toBe("Duplicate keys detected: <b>A</b>, B&C");
  });

  // Each language picks the form its plural rules name, never another
  // language's: whole millions are "many" in Spanish and Portuguese.
  test.each([
    ["en", "scanSkippedToast", 1, "1 folder could not be read and was skipped."],
    ["en", "scanSkippedToast", 2, "2 folders could not be read and were skipped."],
    ["es", "scanSkippedToast", 1, "1 carpeta no se pudo leer y se omitió."],
    ["es", "scanSkippedToast", 1000000, "1000000 carpetas no se pudieron leer y se omitieron."],
    ["pt-BR", "scanSkippedToast", 1, "1 pasta não pôde ser lida e foi ignorada."],
    ["pt-BR", "scanSkippedToast", 2000000, "2000000 pastas não puderam ser lidas e foram ignoradas."],
    ["ja", "scanSkippedToast", 1, "1 件のフォルダーを読み取れなかったため、スキップしました。"],
    ["de", "scanSkippedToast", 1, "1 Ordner konnte nicht gelesen werden und wurde übersprungen."],
    ["de", "scanSkippedToast", 21, "21 Ordner konnten nicht gelesen werden und wurden übersprungen."],
    ["en", "scanSuccessDescription", 1, "Found 1 project."],
    ["en", "scanSuccessDescription", 12, "Found 12 projects."],
    ["en", "scanSuccessDescription", 0, "Found 0 projects."],
    ["es", "scanSuccessDescription", 1, "Se encontró 1 proyecto."],
    ["pt-BR", "scanSuccessDescription", 3, "3 projetos encontrados."],
    ["de", "scanSuccessDescription", 1, "1 Projekt gefunden."],
  ] as const)("%s %s with count %d picks its own plural form", (code, key, count, text) => {
    switchLanguage(code);
    expect(translate(key, { count })).toBe(text);
  });

  test("each language is named in itself, whatever language is current", () => {
    switchLanguage("ja");
    expect(LANGUAGES.map(languageName)).toEqual(["English", "Español", "Português (Brasil)", "日本語", "Deutsch"]);
  });

  test("a save description ends as the language ends sentences", () => {
    switchLanguage("ja");
    const suffix = translate("fileSavedWithoutBackupSuffix");
    expect(translate("fileSavedDescription", { added: 1, updated: 2, removed: 0, backup: suffix })).toBe(
      "追加: 1, 更新: 2, 削除: 0。",
    );
  });

  test("falls back to English, then to the key", () => {
    const { appSubtitle: _dropped, ...partial } = TABLES.de;
    i18n.removeResourceBundle("de", "translation");
    i18n.addResourceBundle("de", "translation", partial);
    try {
      switchLanguage("de");
      expect(translate("save")).toBe("Speichern");
      expect(translate("appSubtitle")).toBe("Local .env manager with safe edits.");
      expect(translate("noSuchKey" as never)).toBe("noSuchKey");
    } finally {
      i18n.addResourceBundle("de", "translation", TABLES.de, true, true);
    }
  });
});

describe("stored language", () => {
  test.each([
    [null, null],
    ["", null],
    ["fr", null],
    ["pt-br", null],
    ["EN", null],
    [" de", null],
    ["pt-BR", "pt-BR"],
    ["ja", "ja"],
  ])("%j reads as %j", (stored, expected) => {
    if (stored !== null) localStorage.setItem(LANGUAGE_KEY, stored);
    expect(storedLanguage()).toBe(expected);
  });

  test("switching stores the code and changes the current language at once", () => {
    switchLanguage("pt-BR");
    expect(localStorage.getItem(LANGUAGE_KEY)).toBe("pt-BR");
    expect(currentLanguage()).toBe("pt-BR");
    expect(translate("settings")).toBe("Configurações");
  });

  test("the language at load comes from storage", async () => {
    localStorage.setItem(LANGUAGE_KEY, "de");
    vi.resetModules();
    const fresh = await import("@/lib/i18n");
    expect(fresh.currentLanguage()).toBe("de");
    expect(fresh.translate("save")).toBe("Speichern");
  });

  test("an unsupported stored code loads English", async () => {
    localStorage.setItem(LANGUAGE_KEY, "EN");
    vi.resetModules();
    const fresh = await import("@/lib/i18n");
    expect(fresh.currentLanguage()).toBe("en");
  });
});
