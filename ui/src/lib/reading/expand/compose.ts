// Docker Compose's expansion (compose-go's template): `$$` is a "$", `$NAME`
// and `${NAME}` a value, and `${NAME` with an operator and a word: `:-`/`-`
// (a default when unset or empty / unset), `:+`/`+` (the word when set and
// not empty / set), `:?`/`?` (an error that fails the file). The word is
// expanded in turn. Names are looked up in the environment first, then in
// the values set above (in this file and the service's earlier files).
// Single-quoted values are not expanded.

import type { Scope } from "@/lib/reading/expand/scope";

const PATTERN = /\$(?:(\$)|([_a-z][_a-z0-9]*)|\{(?:([_a-z][_a-z0-9]*(?::?[-+?](.*))?)\}|()))/gi;
const OPERATORS = [":?", "?", ":-", "-", ":+", "+"] as const;
type Operator = (typeof OPERATORS)[number];

/** A name the environment may set, which leaves the reference that needs it as written. */
const UNKNOWN = Symbol("unknown");
/** A required name that is unset: the loader refuses the file. */
const MISSING = Symbol("missing");
type Result = string | typeof UNKNOWN | typeof MISSING;

/** What the loader makes of `template`; a refused value reads as empty. */
export function expandCompose(template: string, scope: Scope): string {
  if (!template.includes("$")) return template;
  const result = substitute(template, scope, true);
  return typeof result === "string" ? result : "";
}

// `top`: a reference that needs a name from outside becomes a hole here;
// inside a word it makes the whole reference around it unknown.
function substitute(template: string, scope: Scope, top: boolean): Result {
  let out = "";
  let last = 0;
  for (const match of template.matchAll(PATTERN)) {
    out += template.slice(last, match.index);
    last = match.index + match[0].length;
    const replaced = replaceReference(match[0], scope, top);
    if (typeof replaced !== "string") return replaced;
    out += replaced;
  }
  return out + template.slice(last);
}

function replaceReference(whole: string, scope: Scope, top: boolean): Result {
  const operator = firstOperator(whole);
  const close = firstClosingBrace(whole);
  let substring = whole;
  let rest = "";
  if (close > -1) {
    rest = whole.slice(close + 1);
    substring = whole.slice(0, close + 1);
  }
  const match = new RegExp(PATTERN.source, "i").exec(substring);
  if (match?.[1] !== undefined) return "$";
  let substitution = match?.[2] ?? "";
  const braced = substitution === "";
  if (braced) substitution = match?.[3] ?? "";
  // The reader has refused the file for a reference it cannot parse.
  if (substitution === "") return MISSING;
  const unknown = (): Result => {
    if (!top || !scope.holes) return UNKNOWN;
    const after = substitute(rest, scope, top);
    const outside = namesIn(substring).filter((name) => scope.get(name) === undefined);
    return typeof after === "string" ? scope.holes.hole(substring, outside) + after : after;
  };
  if (braced) {
    const applied = applyOperator(operator, substitution, scope);
    if (applied === UNKNOWN) return unknown();
    if (applied !== null) {
      if (applied === MISSING) return MISSING;
      const after = substitute(rest, scope, top);
      return typeof after === "string" ? applied + after : after;
    }
  }
  const value = scope.get(substitution);
  if (value === undefined && scope.holes) return unknown();
  return value ?? "";
}

/** null: the operator is not in the reference, which is then a plain name. */
function applyOperator(operator: Operator, substitution: string, scope: Scope): Result | null {
  const at = substitution.indexOf(operator);
  if (at === -1) return null;
  const name = substitution.slice(0, at);
  const word = substitution.slice(at + operator.length);
  const value = scope.get(name);
  if (value === undefined && scope.holes) return UNKNOWN;
  const set = value !== undefined;
  const colon = operator.startsWith(":");
  switch (operator) {
    case ":-":
    case "-":
      return !set || (colon && value === "") ? substitute(word, scope, false) : value!;
    case ":+":
    case "+":
      return set && (!colon || value !== "") ? substitute(word, scope, false) : (value ?? "");
    default:
      return !set || (colon && value === "") ? MISSING : value!;
  }
}

// The operator that comes first in the reference (the loader chooses it so).
function firstOperator(reference: string): Operator {
  let best: Operator = OPERATORS[0];
  let bestAt = Infinity;
  for (const operator of OPERATORS) {
    const at = reference.indexOf(operator);
    if (at !== -1 && at < bestAt) {
      best = operator;
      bestAt = at;
    }
  }
  return best;
}

function firstClosingBrace(text: string): number {
  let open = 0;
  for (let i = 0; i < text.length; i++) {
    if (text[i] === "}") {
      open--;
      if (open === 0) return i;
    }
    if (text[i] === "{") {
      open++;
      i++;
    }
  }
  return -1;
}

const NAME = /\$\{?([_a-z][_a-z0-9]*)/gi;

function namesIn(reference: string): string[] {
  return [...new Set([...reference.matchAll(NAME)].map((match) => match[1]!))];
}
