// The TextMate grammar as VS Code reads it (vscode-textmate on the
// Oniguruma engine), on every example and the sample: each word is classed
// as the language's scanner classes it, and no byte is left unclassed. The
// words are the token rows' (editors/tokens.mjs, written by gen_tokens with the
// grammar it checks).
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import vsctm from "vscode-textmate";
import oniguruma from "vscode-oniguruma";
import tokens from "../tokens.mjs";

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, "..", "..");

const KEYWORDS = new Set(tokens.keywords);
const CONTROL = new Set(tokens.control);
const OPERATORS = new Set([...tokens.comparisons, ...tokens.arithmetic, ...tokens.assignment]);
const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
// A source split into its words: names (keywords among them), numbers, the
// fixed spellings of the operators and punctuation, the longest first, and
// any other byte.
const SYMBOLS = tokens.fixed.filter((s) => !/^[A-Za-z]/.test(s)).sort((a, b) => b.length - a.length);
const WORD = new RegExp(["[A-Za-z][A-Za-z0-9]*", "[0-9]+", ...SYMBOLS.map(escaped), "\\S"].join("|"), "g");

async function loadGrammar() {
  const wasm = readFileSync(require.resolve("vscode-oniguruma/release/onig.wasm")).buffer;
  await oniguruma.loadWASM(wasm);
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async () =>
      vsctm.parseRawGrammar(
        readFileSync(path.join(here, "..", "vscode", "syntaxes", "vostrel.tmLanguage.json"), "utf8"),
        "vostrel.tmLanguage.json",
      ),
  });
  return registry.loadGrammar("source.vostrel");
}

// What a word must be classed as, by its text and what follows it.
function expectedScope(word, after) {
  if (CONTROL.has(word)) return /^keyword\.control\./;
  if (KEYWORDS.has(word)) return /^keyword\.other\./;
  if (/^[0-9]+$/.test(word)) return /^constant\.numeric\./;
  if (/^[A-Za-z]/.test(word)) return /^\s*\(/.test(after) ? /^entity\.name\.function\./ : /^variable\./;
  if (OPERATORS.has(word)) return /^keyword\.operator\./;
  return /^punctuation\./;
}

function tokenize(grammar, text) {
  const found = [];
  let stack = vsctm.INITIAL;
  for (const line of text.split("\n")) {
    const result = grammar.tokenizeLine(line, stack);
    for (const t of result.tokens) found.push({ line, text: line.slice(t.startIndex, t.endIndex), at: t.startIndex, end: t.endIndex, scopes: t.scopes });
    stack = result.ruleStack;
  }
  return found;
}

const sources = [
  path.join(root, "samples", "fennick.src"),
  ...readdirSync(path.join(root, "examples"))
    .filter((f) => f.endsWith(".src"))
    .map((f) => path.join(root, "examples", f)),
];

test("every example is classed word by word", async () => {
  const grammar = await loadGrammar();
  for (const file of sources) {
    for (const t of tokenize(grammar, readFileSync(file, "utf8"))) {
      if (t.text.trim() === "") continue;
      const scope = t.scopes[t.scopes.length - 1];
      const words = t.text.match(WORD);
      assert.equal(words.length, 1, `${file}: one token per word, got '${t.text}'`);
      const want = expectedScope(words[0], t.line.slice(t.end));
      assert.match(scope, want, `${file}: '${t.text}' in "${t.line}" is ${scope}`);
    }
  }
});

test("a function's name, a call and a byte that is no token", async () => {
  const grammar = await loadGrammar();
  const tokens = tokenize(grammar, "function whilex ( input a )\n  x = whilex(a) + 1 # 2;");
  const scopeOf = (text, nth = 0) =>
    tokens.filter((t) => t.text === text)[nth].scopes.at(-1);
  assert.match(scopeOf("whilex"), /^entity\.name\.function\.vostrel/);
  assert.match(scopeOf("whilex", 1), /^entity\.name\.function\.call/);
  assert.match(scopeOf("#"), /^invalid\./);
  assert.match(scopeOf("function"), /^keyword\./);
});
