// Highlighting of vostrel sources in the editor: a small stream tokenizer
// with the language's own words, given by the build from the token rows
// (gen_tokens). Reserved words are lower case only; a name is a letter and
// then letters and digits; numbers are unsigned decimal. Any other byte is
// marked invalid, as the translator reports it.
import { StreamLanguage } from "@codemirror/language";

const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

// One alternative per spelling, the longest first, so ">=" wins over ">".
function anyOf(spellings) {
  const longestFirst = [...spellings].sort((a, b) => b.length - a.length);
  return new RegExp(`^(${longestFirst.map(escaped).join("|")})`);
}

export function vostrelLanguage(tokens) {
  const keywords = new Set(tokens.keywords);
  // "==" is two '=' tokens, the assignment the translator repairs; it is
  // shown as one operator.
  const operatorSpellings = [...tokens.relations, ...tokens.arithmetic, "=="];
  const operators = anyOf(operatorSpellings);
  const punctuation = anyOf(tokens.punctuation.filter((p) => !operatorSpellings.includes(p)));
  return StreamLanguage.define({
    name: "vostrel",
    token(stream) {
      if (stream.eatSpace()) return null;
      if (stream.match(/^[A-Za-z][A-Za-z0-9]*/)) {
        return keywords.has(stream.current()) ? "keyword" : "variableName";
      }
      if (stream.match(/^[0-9]+/)) return "number";
      if (stream.match(operators)) return "operator";
      if (stream.match(punctuation)) return "punctuation";
      stream.next();
      return "invalid";
    },
    languageData: {},
  });
}
