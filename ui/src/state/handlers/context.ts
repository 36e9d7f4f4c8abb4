// What every handler module is given: the session's seams, and the little
// that handlers remember between gestures.

import type { CommandClient } from "@/lib/client";
import type { Translate } from "@/lib/i18n";
import type { TextLines } from "@/lib/lineModel";
import type { Notify } from "@/lib/notify";
import type { KeyValueStorage } from "@/lib/storage";
import type { PageAction, PageState } from "@/state/reducer";
import type { SearchKeeper } from "@/state/searchKeeper";

export interface HandlerDeps {
  /** The state as of now (after every action dispatched so far). */
  getState(): PageState;
  dispatch(action: PageAction): void;
  client: CommandClient;
  notify: Notify;
  storage: KeyValueStorage;
  t: Translate;
  setSettingsOpen(open: boolean): void;
  setSearchOpen(open: boolean): void;
  /** The index of every env file, kept up to date in the background. */
  search: SearchKeeper;
}

/**
 * Answers to the discard question ("save", "discard"), the conflict question
 * ("reload", "overwrite"), a save the history failed ("saveWithout") and a
 * read-only file's save ("replace").
 */
export type Answer = "save" | "discard" | "reload" | "overwrite" | "saveWithout" | "replace" | "cancel";

export interface HandlerContext extends HandlerDeps {
  /** The settle function of the question on screen; one question at a time (question.ts). */
  settleQuestion: ((answer: Answer) => void) | null;
  /** The text of the last raw edit and its lines (edits.ts). */
  lastRawEdit: TextLines | null;
}
