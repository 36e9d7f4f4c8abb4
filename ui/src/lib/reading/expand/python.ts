// python-dotenv's expansion: `${NAME}` and `${NAME:-default}` only, in any
// value (single-quoted too), after escapes are decoded; the default is taken
// as written. Unset and no default: empty.

import type { Scope } from "@/lib/reading/expand/scope";

const REFERENCE = /\$\{([^}:]*)(?::-([^}]*))?\}/g;

export function expandPython(value: string, scope: Scope): string {
  if (!value.includes("${")) return value;
  return value.replace(REFERENCE, (reference, name: string, fallback: string | undefined) => {
    const found = scope.get(name);
    if (found !== undefined) return found;
    if (scope.holes) return scope.holes.hole(reference, [name]);
    return fallback ?? "";
  });
}
