// godotenv's (1.5) expansion, in bare and double-quoted values: `$` and an
// optional "(" and "{" before an upper-case name (and an optional "}")
// give the value the file set above, or nothing: it never looks at the
// environment. A backslash before `$` is dropped and the rest kept.

import type { Scope } from "@/lib/reading/expand/scope";

const REFERENCE = /(\\)?(\$)(\()?\{?([A-Z0-9_]+)?\}?/g;

export function expandGo(value: string, scope: Scope): string {
  if (!value.includes("$")) return value;
  return value.replace(REFERENCE, (match: string, backslash: string | undefined, _dollar: string, _paren: string | undefined, name: string | undefined) => {
    if (backslash !== undefined) return match.slice(1);
    if (name !== undefined) return scope.get(name) ?? "";
    return match;
  });
}
