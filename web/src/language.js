// Highlighting of vostrel sources in the editor: a small stream tokenizer
// with the language's own words. Reserved words are lower case only; a name
// is a letter and then letters and digits; numbers are unsigned decimal.
// Any other byte is marked invalid, as the translator reports it.
import { StreamLanguage } from "@codemirror/language";

const kKeywords = new Set(["begin", "end", "input", "output", "while", "do", "function", "main", "var"]);

export const vostrelLanguage = StreamLanguage.define({
  name: "vostrel",
  token(stream) {
    if (stream.eatSpace()) return null;
    if (stream.match(/^[A-Za-z][A-Za-z0-9]*/)) {
      return kKeywords.has(stream.current()) ? "keyword" : "variableName";
    }
    if (stream.match(/^[0-9]+/)) return "number";
    if (stream.match(/^(==|!=|<=|>=|[=<>+\-*])/)) return "operator";
    if (stream.match(/^[(),;]/)) return "punctuation";
    stream.next();
    return "invalid";
  },
  languageData: {},
});
