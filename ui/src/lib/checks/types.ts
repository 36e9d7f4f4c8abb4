// What the checks find and the fixes they offer, as both the checks and the
// fixes name them: each module builds on these words, neither on the other.

import type { SecretKind } from "@/lib/checks/secrets";
import type { LoaderId, ProblemReason } from "@/lib/reading/reading";

export type Severity = "error" | "warning" | "secret" | "style";

export type CheckId =
  | "refused"
  | "loadersDiffer"
  | "duplicate"
  | "noEquals"
  | "unsetReference"
  | "unclosedReference"
  | "command"
  | "secretInExample"
  | "secretTracked"
  | "lowerCaseKey"
  | "blanksAroundEquals"
  | "keyStart"
  | "trailingBlanks"
  | "blankLines"
  | "noFinalLineFeed";

export type FixId =
  | "quoteValue"
  | "keepLast"
  | "addEquals"
  | "commentOut"
  | "removeLine"
  | "usePlaceholder"
  | "removeByteOrderMark"
  | "trimTrailingBlanks"
  | "fixAllStyle";

export interface FileProblem {
  severity: Severity;
  check: CheckId;
  /** The line (0-based) the problem is seen on. */
  line: number;
  /** The variable concerned, when there is one. */
  key?: string;
  /** "refused": the loader that refuses the file and why. */
  loader?: LoaderId;
  reason?: ProblemReason;
  /** "loadersDiffer": the loaders whose value differs from the chosen one's. */
  loaders?: LoaderId[];
  /** "duplicate": how often the key is set and the line (0-based) of the one that counts. */
  count?: number;
  lastLine?: number;
  /** "unsetReference": the name referred to. */
  name?: string;
  /** Secrets: what the value looks like. */
  kind?: SecretKind;
  fix?: FixId;
  /** Other fixes offered beside `fix`. */
  moreFixes?: FixId[];
}

export interface CheckContext {
  /** The file is an example file (shared by design). */
  example: boolean;
  /** Git tracks the file. */
  tracked: boolean;
  /** The project adds dotenv-expand to Node's reading (Next.js, Vite, Create React App): Node then expands references. */
  nodeExpands?: boolean;
}
