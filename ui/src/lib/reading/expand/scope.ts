// Where a loader's expansion looks a name up, in the loader's own order: the
// values it has set so far and, for most loaders, the environment the
// program starts in. That environment is a test's (a map, usually empty) or
// unknown (null): the page never reads its own, so a name it would have to
// give is left as written (see ./holes.ts).

import type { Holes } from "@/lib/reading/expand/holes";

export type StartEnvironment = ReadonlyMap<string, string> | null;

export interface Scope {
  /** The name's value, or undefined when the loader finds it unset (or, with an unknown environment, may find it set outside). */
  get(name: string): string | undefined;
  /** Where references to names set outside go; null when the environment is known and an unset name is simply unset. */
  holes: Holes | null;
}
