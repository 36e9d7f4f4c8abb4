// English: the fallback table. Every other table has exactly these keys.
export const en = {
  appTitle: "Tessary",
  appSubtitle: "Local .env manager with safe edits.",
  emptyStateDescription: "Choose a folder to find and edit your .env files.",
  settings: "Settings",
  settingsTitle: "Settings",
  settingsDescription: "Customize how Tessary looks and behaves.",
  language: "Language",
  english: "English",
  spanish: "Spanish",
  portugueseBrazil: "Portuguese (Brazil)",
  japanese: "Japanese",
  german: "German",
  languageNote: "You can change language anytime.",
  privacy: "Privacy",
  showValues: "Show values",
  backup: "Backup on save",
  projectData: "Project data",
  forgetFolder: "Forget saved folder",
  forgetFolderHint: "Clear the remembered path and go back to the folder picker.",
  selectFolder: "Select folder",
  selectedFolderToast: "Folder selected",
  scanErrorToast: "Scan failed",
  scanSuccessToast: "Scan complete",
  scanEmptyToast: "No .env files found",
  scanSuccessDescription: "Found {{count}} project(s).",
  scanSkippedToast_one: "{{count}} folder could not be read and was skipped.",
  scanSkippedToast_many: "{{count}} folders could not be read and were skipped.",
  scanSkippedToast_other: "{{count}} folders could not be read and were skipped.",
  cancelScan: "Cancel scan",
  scanning: "Scanning...",
  projects: "Projects",
  noGroupSelected: "No group selected",
  envFiles: "Env files",
  variables: "Variables",
  revert: "Revert",
  save: "Save",
  duplicateKeys: "Duplicate keys detected: {{keys}}",
  table: "Table",
  raw: "Raw",
  diff: "Diff",
  searchByKey: "Search by key",
  addVariable: "Add variable",
  keyCannotBeEmpty: "Key cannot be empty.",
  noChangesYet: "No changes yet.",
  added: "Added: {{after}}",
  removed: "Removed: {{before}}",
  updated: "{{before}} -> {{after}}",
  fileSavedStatus: "File saved.",
  noChangesToSaveToast: "No changes to save",
  fileSavedToast: "File saved",
  fileSaveErrorToast: "Save failed",
  fileSavedDescription: "Added: {{added}}, Updated: {{updated}}, Removed: {{removed}}{{backup}}",
  fileSavedWithBackupSuffix: " (with backup).",
  fileSavedWithoutBackupSuffix: ".",
  diffAdded: "added",
  diffUpdated: "updated",
  diffRemoved: "removed",
  close: "Close",
  // Spoken names (and tooltips) of controls and regions that show no text of
  // their own, for screen readers and for tests that find controls by name.
  keyLabel: "Key",
  valueLabel: "Value of {{key}}",
  removeLabel: "Remove {{key}}",
  appIconLabel: "tessary icon",
  closeToast: "Close toast",
  notifications: "Notifications",
};

// A text with plural forms has one entry per form, "<key>_one", "_many" and
// "_other", in every table: the forms that the five languages use between
// them. It is looked up by <key> with a count, and each language picks the
// form its plural rules name (Spanish and Portuguese say "many" for whole
// millions; Japanese has "other" only).
type TableKey = keyof typeof en;
type PluralBase<K> = K extends `${infer Base}_${"one" | "many" | "other"}` ? Base : never;
export type TranslationKey = TableKey | PluralBase<TableKey>;
export type TranslationTable = Record<TableKey, string>;
