// The raw editor's look in the page's dark theme: the page's tokens, the code
// typeface at the extra-small size, and a fixed height so that only the lines
// in view are drawn.

import { EditorView } from "@codemirror/view";

export const rawEditorTheme = EditorView.theme(
  {
    "&": {
      height: "max(360px, calc(100vh - 420px))",
      border: "1px solid var(--input)",
      borderRadius: "calc(var(--radius) - 2px)",
      backgroundColor: "var(--background)",
      color: "var(--foreground)",
      fontSize: "0.75rem",
      lineHeight: "1rem",
    },
    "&.cm-focused": { outline: "2px solid color-mix(in oklab, var(--ring) 50%, transparent)" },
    ".cm-scroller": {
      overflow: "auto",
      fontFamily:
        'ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, "Liberation Mono", "Courier New", monospace',
    },
    ".cm-content": { caretColor: "var(--foreground)", padding: "8px 0" },
    ".cm-gutters": {
      backgroundColor: "var(--card)",
      color: "var(--muted-foreground)",
      borderRight: "1px solid var(--border)",
    },
    ".cm-activeLine": { backgroundColor: "color-mix(in oklab, var(--accent) 50%, transparent)" },
    "&.cm-focused .cm-selectionBackground, .cm-selectionBackground, ::selection": {
      backgroundColor: "color-mix(in oklab, var(--primary) 25%, transparent)",
    },
    ".cm-cursor": { borderLeftColor: "var(--foreground)" },
    ".cm-env-comment": { color: "var(--muted-foreground)", fontStyle: "italic" },
    ".cm-env-export": { color: "#c792ea" },
    ".cm-env-key": { color: "#82aaff" },
    ".cm-env-equals": { color: "var(--muted-foreground)" },
    ".cm-env-value": { color: "#c3e88d" },
    ".cm-env-masked": { color: "var(--muted-foreground)", letterSpacing: "0.05em" },
    // Longhands: the web view draws no shorthand with a style and a colour.
    ".cm-env-unknown": {
      textDecorationLine: "underline",
      textDecorationStyle: "wavy",
      textDecorationColor: "var(--destructive)",
      textUnderlineOffset: "3px",
    },
    ".cm-panels": { backgroundColor: "var(--card)", color: "var(--foreground)" },
    ".cm-panels.cm-panels-top": { borderBottom: "1px solid var(--border)" },
    // The search panel in the page's own controls: its gradient buttons and
    // small grey type are the editor's light defaults.
    ".cm-panel.cm-search": { padding: "6px 8px", fontSize: "0.75rem", lineHeight: "1rem" },
    ".cm-search .cm-textfield, .cm-search .cm-button": {
      color: "var(--foreground)",
      backgroundColor: "var(--background)",
      backgroundImage: "none",
      border: "1px solid var(--input)",
      borderRadius: "6px",
      fontSize: "0.75rem",
      padding: "3px 8px",
    },
    ".cm-search .cm-button:hover": { backgroundColor: "var(--accent)" },
    ".cm-search .cm-textfield:focus": {
      outline: "2px solid color-mix(in oklab, var(--ring) 50%, transparent)",
      outlineOffset: "0",
    },
    ".cm-panel.cm-search label": { color: "var(--muted-foreground)", fontSize: "0.75rem" },
    ".cm-search input[type=checkbox]": { accentColor: "var(--primary)", verticalAlign: "middle" },
    ".cm-search button[name=close]": { color: "var(--muted-foreground)", fontSize: "1rem", padding: "2px 6px" },
    ".cm-searchMatch": { backgroundColor: "color-mix(in oklab, #ffd54f 30%, transparent)" },
    ".cm-searchMatch.cm-searchMatch-selected": { backgroundColor: "color-mix(in oklab, #ffd54f 55%, transparent)" },
  },
  { dark: true },
);
