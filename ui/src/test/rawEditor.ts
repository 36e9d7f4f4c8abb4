// The raw tab's editor as tests meet it: found by its role and spoken name
// (it loads lazily, so it is awaited), read and edited through its view, the
// way a user's typing reaches it.

import { EditorView } from "@codemirror/view";
import { screen } from "@testing-library/react";

/** The raw editor, found by its spoken name ("Raw text" unless the page speaks another language). */
export async function rawEditor(name = "Raw text"): Promise<EditorView> {
  const content = await screen.findByRole("textbox", { name });
  const view = EditorView.findFromDOM(content);
  if (!view) throw new Error("the raw text box is not an editor");
  return view;
}

export async function rawEditorText(): Promise<string> {
  return (await rawEditor()).state.doc.toString();
}

/** Replaces the whole text as one user edit (like a paste over Select all). */
export async function replaceRawText(text: string): Promise<void> {
  const view = await rawEditor();
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, userEvent: "input.paste" });
}
