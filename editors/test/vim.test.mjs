// The Vim syntax file as Neovim reads it, on every example and the sample:
// each word gets the group the language's scanner classes it into, and a
// byte that starts no token is an error. Skipped where Neovim is missing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import tokens from "../tokens.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, "..", "..");
const hasNvim = spawnSync("nvim", ["--version"]).status === 0;

const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const SYMBOLS = tokens.fixed.filter((s) => !/^[A-Za-z]/.test(s)).sort((a, b) => b.length - a.length);
const WORD = new RegExp(["[A-Za-z][A-Za-z0-9]*", "[0-9]+", ...SYMBOLS.map(escaped), "\\S"].join("|"), "g");
const OPERATORS = new Set([...tokens.comparisons, ...tokens.arithmetic, ...tokens.assignment]);

// The group Neovim gives each byte of each line of `text`.
function groups(text) {
  const work = mkdtempSync(path.join(os.tmpdir(), "vostrel-vim-"));
  try {
    writeFileSync(path.join(work, "input.src"), text);
    const script = [
      `set runtimepath^=${path.join(root, "editors", "vim")}`,
      "syntax on",
      `edit ${path.join(work, "input.src")}`,
      "set filetype=vostrel",
      "let g:out = []",
      "for l in range(1, line('$'))",
      "  let g:line = []",
      "  for c in range(1, len(getline(l)))",
      "    call add(g:line, synIDattr(synID(l, c, 1), 'name'))",
      "  endfor",
      "  call add(g:out, g:line)",
      "endfor",
      `call writefile([json_encode(g:out)], '${path.join(work, "groups.json")}')`,
      "qall!",
    ];
    writeFileSync(path.join(work, "dump.vim"), script.join("\n"));
    const run = spawnSync("nvim", ["--headless", "-u", "NONE", "-i", "NONE", "-S", path.join(work, "dump.vim")], { timeout: 60000 });
    assert.equal(run.status, 0, String(run.stderr));
    return JSON.parse(readFileSync(path.join(work, "groups.json"), "utf8"));
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// What a word must be, by its text and what follows it on its line.
function expectedGroup(word, after) {
  if (tokens.control.includes(word)) return "vostrelConditional";
  if (tokens.keywords.includes(word)) return "vostrelKeyword";
  if (/^[0-9]+$/.test(word)) return "vostrelNumber";
  if (/^[A-Za-z]/.test(word)) return /^[ \t]*\(/.test(after) ? "vostrelFunction" : "";
  if (OPERATORS.has(word)) return "vostrelOperator";
  if (tokens.fixed.includes(word)) return "";
  return "vostrelError";
}

function check(text, label) {
  const found = groups(text);
  text.split("\n").forEach((line, l) => {
    for (const m of line.matchAll(WORD)) {
      const end = m.index + m[0].length;
      const want = expectedGroup(m[0], line.slice(end));
      for (let c = m.index; c < end; ++c)
        assert.equal(found[l][c], want, `${label}:${l + 1}:${c + 1}: '${m[0]}' in "${line}"`);
    }
  });
}

test("every example is grouped word by word", { skip: !hasNvim && "nvim is not installed" }, () => {
  const sources = [
    path.join(root, "samples", "fennick.src"),
    ...readdirSync(path.join(root, "examples"))
      .filter((f) => f.endsWith(".src"))
      .map((f) => path.join(root, "examples", f)),
  ];
  for (const file of sources) check(readFileSync(file, "utf8"), path.basename(file));
});

test("bytes that start no token, a lone prefix, a call and a keyword inside a name", { skip: !hasNvim && "nvim is not installed" }, () => {
  check("function whilex ( input a )\n  x = whilex(a) + 1 # 2 ! 3 != b;\n  y = do1 $\n!", "edges");
});
