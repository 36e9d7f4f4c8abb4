// bash's expansion of an assignment's value as written (`set -a; . file`):
// nothing inside single quotes; in double quotes and bare text `$NAME`,
// `${NAME}`, and `${NAME` with an operator and a word (`:-`/`-`, `:=`/`=`,
// which also sets the name, `:+`/`+`, `:?`/`?`, which stops the file),
// the word expanded in turn; a backslash shields the next character (in
// double quotes only `$`, backtick, `"`, `\` and a line feed). What depends
// on the running shell (`$$`, `$1`, `$(…)`, backticks, `~`, `${#NAME}` and
// other operators) is left as written. Names are looked up among the values
// set above, then in the environment.

import type { Scope } from "@/lib/reading/expand/scope";

/** A name's value when the loader sets it as it expands (`${NAME:=word}`). */
export interface ShellScope extends Scope {
  set(name: string, value: string): void;
}

const NAME = /[A-Za-z_][A-Za-z0-9_]*/y;
const OPERATOR = /:?[-=?+]/y;
const DOUBLE_ESCAPED = new Set(["$", "`", '"', "\\", "\n"]);

/** A name from outside (with an unknown environment) leaves the whole reference as written. */
class Unknown {
  constructor(readonly names: string[]) {}
}

export function expandShell(written: string, scope: ShellScope): string {
  const expanded = expandWord(written, scope, false, true);
  return expanded instanceof Unknown ? written : expanded;
}

// `inDouble`: the text stands inside double quotes. `top`: a reference that
// needs a name from outside becomes a hole here; inside a word it makes the
// reference around it unknown.
function expandWord(text: string, scope: ShellScope, inDouble: boolean, top: boolean): string | Unknown {
  let out = "";
  let i = 0;
  while (i < text.length) {
    const char = text[i]!;
    if (char === "'" && !inDouble) {
      const close = text.indexOf("'", i + 1);
      const end = close === -1 ? text.length : close;
      out += text.slice(i + 1, end);
      i = end + 1;
    } else if (char === '"' && !inDouble) {
      const close = closingDoubleQuote(text, i + 1);
      const inner = expandWord(text.slice(i + 1, close), scope, true, top);
      if (inner instanceof Unknown) return inner;
      out += inner;
      i = close + 1;
    } else if (char === "\\") {
      const next = text[i + 1];
      if (next === undefined) {
        out += char;
        i++;
      } else if (inDouble && !DOUBLE_ESCAPED.has(next)) {
        out += char + next;
        i += 2;
      } else {
        if (next !== "\n") out += next;
        i += 2;
      }
    } else if (char === "$") {
      const reference = expandDollar(text, i, scope, inDouble);
      if (reference.value instanceof Unknown) {
        if (!top || !scope.holes) return reference.value;
        out += scope.holes.hole(text.slice(i, reference.end), reference.value.names);
      } else {
        out += reference.value;
      }
      i = reference.end;
    } else if (char === "`") {
      const end = closingBacktick(text, i + 1);
      out += asWritten(text.slice(i, end), scope);
      i = end;
    } else if (char === "~" && i === 0 && !inDouble && top) {
      // The home folder of the running shell's user.
      out += asWritten(char, scope);
      i++;
    } else {
      out += char;
      i++;
    }
  }
  return out;
}

/** What the running shell alone knows: kept as written. */
function asWritten(text: string, scope: Scope): string {
  return scope.holes ? scope.holes.hole(text, []) : text;
}

function expandDollar(text: string, at: number, scope: ShellScope, inDouble: boolean): { value: string | Unknown; end: number } {
  const next = text[at + 1];
  NAME.lastIndex = at + 1;
  const name = NAME.exec(text);
  if (name) return { value: lookup(name[0], scope), end: NAME.lastIndex };
  if (next === "{") return expandBraced(text, at, scope, inDouble);
  if (next === "(") {
    const end = closingParenthesis(text, at + 2);
    return { value: asWritten(text.slice(at, end), scope), end };
  }
  if (next === "'" && !inDouble) {
    const close = text.indexOf("'", at + 2);
    const end = close === -1 ? text.length : close + 1;
    return { value: asWritten(text.slice(at, end), scope), end };
  }
  if (next !== undefined && /[0-9@*#?$!-]/.test(next)) return { value: asWritten(text.slice(at, at + 2), scope), end: at + 2 };
  return { value: "$", end: at + 1 };
}

function expandBraced(text: string, at: number, scope: ShellScope, inDouble: boolean): { value: string | Unknown; end: number } {
  const close = closingBrace(text, at + 2);
  const end = close + 1;
  NAME.lastIndex = at + 2;
  const name = NAME.exec(text);
  if (!name) return { value: asWritten(text.slice(at, end), scope), end };
  const afterName = NAME.lastIndex;
  if (afterName === close) return { value: lookup(name[0], scope), end };
  OPERATOR.lastIndex = afterName;
  const operator = OPERATOR.exec(text)?.[0];
  if (operator === undefined) return { value: asWritten(text.slice(at, end), scope), end };
  const word = text.slice(afterName + operator.length, close);
  const value = scope.get(name[0]);
  if (value === undefined && scope.holes) return { value: new Unknown([name[0]]), end };
  const set = value !== undefined;
  const counts = set && (operator.length === 1 || value !== "");
  const expandedWord = () => expandWord(word, scope, inDouble, false);
  switch (operator[operator.length - 1]) {
    case "-":
      return { value: counts ? value! : expandedWord(), end };
    case "=": {
      if (counts) return { value: value!, end };
      const assigned = expandedWord();
      if (typeof assigned === "string") scope.set(name[0], assigned);
      return { value: assigned, end };
    }
    case "+":
      return { value: counts ? expandedWord() : "", end };
    default:
      // Unset: the shell reports it and stops reading the file.
      return { value: counts ? value! : "", end };
  }
}

function lookup(name: string, scope: Scope): string | Unknown {
  const value = scope.get(name);
  if (value !== undefined) return value;
  return scope.holes ? new Unknown([name]) : "";
}

function closingDoubleQuote(text: string, from: number): number {
  let i = from;
  while (i < text.length && text[i] !== '"') {
    if (text[i] === "\\") i++;
    else if (text[i] === "$" && text[i + 1] === "{") i = closingBrace(text, i + 2);
    else if (text[i] === "$" && text[i + 1] === "(") i = closingParenthesis(text, i + 2) - 1;
    i++;
  }
  return Math.min(i, text.length);
}

/** The "}" closing a `${` whose inside starts at `from` (quotes and nested references passed over). */
function closingBrace(text: string, from: number): number {
  let depth = 1;
  let i = from;
  while (i < text.length) {
    const char = text[i];
    if (char === "\\") i++;
    else if (char === "'") i = Math.max(text.indexOf("'", i + 1), i);
    else if (char === '"') i = closingDoubleQuote(text, i + 1);
    else if (char === "$" && text[i + 1] === "{") {
      depth++;
      i++;
    } else if (char === "}" && --depth === 0) return i;
    i++;
  }
  return text.length;
}

/** Just past the ")" closing a `$(` whose inside starts at `from`. */
function closingParenthesis(text: string, from: number): number {
  let depth = 1;
  for (let i = from; i < text.length; i++) {
    if (text[i] === "\\") i++;
    else if (text[i] === "(") depth++;
    else if (text[i] === ")" && --depth === 0) return i + 1;
  }
  return text.length;
}

/** Just past the backtick closing one whose inside starts at `from`. */
function closingBacktick(text: string, from: number): number {
  for (let i = from; i < text.length; i++) {
    if (text[i] === "\\") i++;
    else if (text[i] === "`") return i + 1;
  }
  return text.length;
}
