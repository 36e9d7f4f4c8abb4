// The page's remembered values live in the web view's local storage.
// Access goes through this seam: storage can be missing or refuse access
// (quota, privacy settings), and losing a preference must never break a
// gesture, so failures read as "nothing stored" and writes are best effort.

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export const LAST_ROOT_KEY = "tessary:lastRoot";
export const LANGUAGE_KEY = "tessary:language";
/** The loader chosen per project folder: a JSON object from folder path to loader. */
export const READ_AS_KEY = "tessary:readAs";
/**
 * Where "Backup on save" was remembered ("true" or "false") before saves kept
 * history instead; read once and carried over to KEEP_HISTORY_KEY.
 */
export const BACKUP_KEY = "tessary:createBackup";
/** Whether a save first keeps the file's old content in the history: "true" or "false". */
export const KEEP_HISTORY_KEY = "tessary:keepHistory";
/** How many versions the history keeps per file: a whole number. */
export const VERSIONS_KEPT_KEY = "tessary:versionsKept";

function localStorageOrNull(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

export const browserStorage: KeyValueStorage = {
  getItem(key) {
    try {
      return localStorageOrNull()?.getItem(key) ?? null;
    } catch {
      return null;
    }
  },
  setItem(key, value) {
    try {
      localStorageOrNull()?.setItem(key, value);
    } catch {
      // best effort: the choice still applies until the page closes
    }
  },
  removeItem(key) {
    try {
      localStorageOrNull()?.removeItem(key);
    } catch {
      // best effort
    }
  },
};
