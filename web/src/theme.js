// The editors' colours from the page's own (style.css), so both follow the
// user's light or dark preference with the contrast the page keeps.
import { HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { EditorView } from "@codemirror/view";
import { tags } from "@lezer/highlight";

const editorTheme = EditorView.theme({
  "&": { color: "var(--fg)", backgroundColor: "var(--bg)" },
  ".cm-content": { caretColor: "var(--fg)" },
  ".cm-cursor, .cm-dropCursor": { borderLeftColor: "var(--fg)" },
  "&.cm-focused .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection": {
    backgroundColor: "var(--selection)",
  },
  ".cm-gutters": { backgroundColor: "var(--panel)", color: "var(--muted)", borderRight: "1px solid var(--line)" },
  ".cm-activeLine": { backgroundColor: "var(--hover)" },
  ".cm-activeLineGutter": { backgroundColor: "var(--hover)", color: "var(--fg)" },
  "&.cm-focused": { outline: "2px solid var(--focus)", outlineOffset: "-2px" },
  ".cm-tooltip": { backgroundColor: "var(--panel)", color: "var(--fg)", border: "1px solid var(--line)" },
  ".cm-matchingBracket": { backgroundColor: "var(--selection)", color: "inherit" },
});

const highlightStyle = HighlightStyle.define([
  { tag: tags.keyword, color: "var(--tok-keyword)" },
  { tag: [tags.variableName, tags.definition(tags.variableName), tags.propertyName], color: "var(--tok-name)" },
  { tag: tags.number, color: "var(--tok-number)" },
  { tag: tags.operator, color: "var(--tok-operator)" },
  { tag: tags.string, color: "var(--tok-string)" },
  { tag: tags.comment, color: "var(--tok-comment)", fontStyle: "italic" },
  { tag: tags.meta, color: "var(--tok-meta)" },
  { tag: [tags.typeName, tags.standard(tags.variableName)], color: "var(--tok-type)" },
  { tag: tags.invalid, color: "var(--tok-invalid)", textDecoration: "underline wavy" },
]);

export const theme = [editorTheme, syntaxHighlighting(highlightStyle)];
