// The parse trace as steps. --trace writes one event per line on standard
// error: each token read (with its line:column and spelling), each shift,
// each reduction "reduce rule N: LHS -> RHS", each diagnostic, and the end.
// A step is one of those lines with what the pane shows of it: the source
// range of the token the parser is at, and the depth of the parse stack.
//
// The depth is the trace's own figure where a line gives one ("depth N");
// otherwise it follows from the events: a shift pushes one entry, a
// reduction pops one per symbol on its right-hand side and pushes one.

const kLocatedHead = /^[^:]*:\d+:\d+: (error|warning|note): /;
const kCaret = /^[\t ]*\^~*$/;

function kindOf(text) {
  const word = text.trimStart().split(/[\s:]/, 1)[0].toLowerCase();
  if (["token", "shift", "reduce", "accept", "goto", "stack", "diagnostic"].includes(word)) return word;
  if (/parse error|stack overflow/.test(text)) return "error";
  return "other";
}

function tokenPlace(text) {
  const at = /(\d+):(\d+)/.exec(text);
  if (!at) return null;
  // The spelling: the last quoted part of the line, quotes excluded.
  const quoted = /'((?:[^'\\]|\\.)*)'\s*$/.exec(text) ?? /"((?:[^"\\]|\\.)*)"\s*$/.exec(text);
  // Spellings are printable ASCII; \', \\ and \xNN stand for one byte each.
  const length = quoted ? Math.max(1, quoted[1].replace(/\\x[0-9a-fA-F]{2}|\\./g, "_").length) : 1;
  return { line: Number(at[1]), column: Number(at[2]), length };
}

function rightHandSymbols(text) {
  const arrow = text.indexOf("->");
  if (arrow < 0) return 0;
  const rhs = text.slice(arrow + 2).trim();
  if (rhs === "" || /^(%empty|ε|\/\*\s*empty\s*\*\/)$/.test(rhs)) return 0;
  return rhs.split(/\s+/).length;
}

export function parseTrace(stderrText, fileName) {
  const steps = [];
  let depth = 1;
  let token = null;
  const lines = stderrText.split("\n");
  for (let i = 0; i < lines.length; ++i) {
    const text = lines[i];
    if (text === "") continue;
    // The located diagnostics between the events: their first line is the
    // step; the quote, caret and note belong to it.
    const head = kLocatedHead.exec(text);
    if (head && (!fileName || text.startsWith(`${fileName}:`))) {
      const last = steps[steps.length - 1];
      if (head[1] === "note" && last?.kind === "diagnostic") last.note = text;
      else steps.push({ kind: "diagnostic", text, token, depth });
      if (kCaret.test(lines[i + 2] ?? "")) i += 2;
      continue;
    }
    const kind = kindOf(text);
    if (kind === "token") token = tokenPlace(text) ?? token;
    const given = /\bdepth\s+(\d+)/.exec(text);
    if (given) depth = Number(given[1]);
    else if (kind === "shift") depth += 1;
    else if (kind === "reduce") depth += 1 - rightHandSymbols(text);
    steps.push({ kind, text, token, depth });
  }
  return steps;
}
