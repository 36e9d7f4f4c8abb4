import type { TranslationKey } from "@/lib/i18n";

/** One shortcut: the keys pressed together (each chord one entry, any of them works) and what it does. */
export interface Shortcut {
  chords: readonly (readonly string[])[];
  does: TranslationKey;
}

/** The keys the app answers to, grouped as the user meets them. */
export const SHORTCUT_GROUPS: readonly { title: TranslationKey; shortcuts: readonly Shortcut[] }[] = [
  {
    title: "shortcutsEverywhere",
    shortcuts: [
      { chords: [["Ctrl", "S"]], does: "shortcutSave" },
      { chords: [["Ctrl", "Z"]], does: "shortcutUndo" },
      { chords: [["Ctrl", "Shift", "Z"], ["Ctrl", "Y"]], does: "shortcutRedo" },
      { chords: [["Ctrl", "Shift", "F"]], does: "shortcutSearchAll" },
      { chords: [["F5"]], does: "shortcutRescan" },
      { chords: [["F1"]], does: "shortcutShowShortcuts" },
      { chords: [["Esc"]], does: "shortcutCloseDialog" },
    ],
  },
  {
    title: "shortcutsTable",
    shortcuts: [{ chords: [["Shift", "Enter"]], does: "shortcutNewLineInValue" }],
  },
  {
    title: "shortcutsRawEditor",
    shortcuts: [
      { chords: [["Ctrl", "F"]], does: "shortcutFind" },
      { chords: [["Ctrl", "Alt", "G"]], does: "shortcutGoToLine" },
    ],
  },
];
