// The raw editor's text as the project's loader reads it: what the
// decorations draw and which lines the cursor shows in clear both start from
// this reading.

import { Facet, type EditorState, type Text } from "@codemirror/state";
import { readWholeText, type FileReading, type LoaderId, type Variable } from "@/lib/reading/reading";

/** The loader whose reading the editor shows; Node's when none is given. */
export const readingLoader = Facet.define<LoaderId, LoaderId>({
  combine: (values) => values[values.length - 1] ?? "node",
});

// A document's text as one string, made once per document: the reading, the
// decorations and the page all ask for it after each keystroke, and joining
// a long document's pieces is not free.
const texts = new WeakMap<Text, string>();

/** The whole text of `doc` (remembered: a document never changes). */
export function docText(doc: Text): string {
  let text = texts.get(doc);
  if (text === undefined) texts.set(doc, (text = doc.toString()));
  return text;
}

/** The reading of `doc` by `loader`. */
export function readingOf(doc: Text, loader: LoaderId): FileReading {
  return readWholeText(docText(doc), loader);
}

/** The reading of the editor's text by its loader. */
export function editorReading(state: EditorState): FileReading {
  return readingOf(state.doc, state.facet(readingLoader));
}

/**
 * The variables that hold part of line `line` (0-based), in file order: the
 * one whose value runs on from above, then those whose key is on the line
 * (the shell, Compose and Go read several assignments on one line).
 */
export function variablesOn(reading: FileReading, line: number): Variable[] {
  const read = reading.lines[line];
  if (!read || (read.kind !== "variable" && read.kind !== "continuation")) return [];
  const found: Variable[] = [];
  // Assignments are in file order and never overlap: the first one on the
  // line is the one the line's reading names, the others start on it.
  for (let index = read.index; index < reading.variables.length; index++) {
    const variable = reading.variables[index]!;
    if (variable.first > line) break;
    found.push(variable);
  }
  return found;
}
