// The parse as a textbook draws it, rebuilt from the trace's steps and the
// LALR(1) automaton that --graph=parser prints: at each step the stack of
// (state, symbol) pairs, the lookahead token, the action just taken, and
// the parse tree as far as the reductions so far have built it.
//
// The trace names the state of every shift but not the state a reduction
// goes to; that comes from the automaton's edges on the rule's left-hand
// side (the dashed edges of the picture).

// The parser automaton in dot: its states (the text of each label) and the
// edges between them, symbol by symbol.
export function readAutomaton(dot) {
  const states = new Map();
  const edges = [];
  const go = new Map();
  for (const line of dot.split("\n")) {
    let m = /^\s*s(\d+) -> s(\d+) \[label="((?:[^"\\]|\\.)*)"/.exec(line);
    if (m) {
      const edge = { from: Number(m[1]), to: Number(m[2]), symbol: m[3].replace(/\\(.)/g, "$1"), line };
      edges.push(edge);
      go.set(`${edge.from} ${edge.symbol}`, edge.to);
      continue;
    }
    m = /^\s*s(\d+) \[/.exec(line);
    if (m) states.set(Number(m[1]), line);
  }
  return { states, edges, go };
}

// The dot of the states within `radius` edges of `state` (either way), the
// state itself marked: a picture small enough to read, of the automaton
// around the step the trace is at.
export function neighbourhood(automaton, state, radius = 1) {
  const near = new Set([state]);
  for (let r = 0; r < radius; ++r)
    for (const e of automaton.edges.filter((e) => near.has(e.from) || near.has(e.to))) {
      near.add(e.from);
      near.add(e.to);
    }
  const lines = ["digraph lalr_neighbourhood {", "  rankdir=LR;", '  node [shape=box, fontname="Helvetica"];'];
  for (const s of [...near].sort((a, b) => a - b)) if (automaton.states.has(s)) lines.push(automaton.states.get(s));
  for (const e of automaton.edges) if (near.has(e.from) && near.has(e.to)) lines.push(e.line);
  lines.push("}");
  return lines.join("\n");
}

function token(text) {
  // token LINE:COLUMN SYMBOL ['SPELLING']
  const m = /^token\s+(\d+):(\d+)\s+(\S+|'(?:[^'\\]|\\.)*')(?:\s+'((?:[^'\\]|\\.)*)')?\s*$/.exec(text.trim());
  if (!m) return null;
  return { line: Number(m[1]), column: Number(m[2]), symbol: m[3], spelling: m[4] ?? "" };
}

function reduction(text) {
  const m = /^reduce rule (\d+):\s*(\S+)\s*->(.*)$/.exec(text.trim());
  if (!m) return null;
  const rhs = m[3].trim();
  return { rule: Number(m[1]), lhs: m[2], rhs: rhs === "" ? [] : rhs.split(/\s+/) };
}

// Runs the steps up to and including `upTo` (all of them by default) on a
// stack that starts in state 0. Returns the stack, bottom first, each entry
// { state, symbol, spelling, node } (state null where the automaton is not
// known), the lookahead held (null when none has been read since the last
// shift), the action of step `upTo` in words, and the tree nodes built.
export function runSteps(steps, automaton, upTo = steps.length - 1) {
  const stack = [{ state: 0, symbol: "", spelling: "", node: null }];
  const nodes = []; // in the order they were made: { label, children, born, leaf }
  let lookahead = null;
  let action = "";
  for (let i = 0; i <= upTo && i < steps.length; ++i) {
    const text = steps[i].text.trim();
    let m;
    if (steps[i].kind === "token") {
      lookahead = token(text);
      action = lookahead ? `read the lookahead ${describe(lookahead)}` : text;
    } else if ((m = /^shift to state (\d+)/.exec(text))) {
      const node = { label: lookahead?.spelling || lookahead?.symbol || "?", children: [], born: i, leaf: true };
      nodes.push(node);
      stack.push({ state: Number(m[1]), symbol: lookahead?.symbol ?? "?", spelling: lookahead?.spelling ?? "", node });
      action = `shift ${lookahead ? describe(lookahead) : "the token"} and go to state ${m[1]}`;
      lookahead = null;
    } else if ((m = reduction(text))) {
      const popped = m.rhs.length > 0 ? stack.splice(stack.length - m.rhs.length, m.rhs.length) : [];
      const under = stack[stack.length - 1];
      const to = under.state === null ? undefined : automaton?.go.get(`${under.state} ${m.lhs}`);
      const node = { label: m.lhs, children: popped.map((e) => e.node).filter(Boolean), born: i, leaf: false };
      nodes.push(node);
      stack.push({ state: to ?? null, symbol: m.lhs, spelling: "", node });
      const production = `${m.lhs} → ${m.rhs.length ? m.rhs.join(" ") : "ε"}`;
      action = `reduce by rule ${m.rule}: ${production}` + (to === undefined ? "" : `, then go to state ${to}`);
    } else if (steps[i].kind === "accept") {
      action = "accept: the source is a program";
    } else if (steps[i].kind === "error" || /parse error/.test(text)) {
      action = `error: ${text}`;
    } else if (steps[i].kind === "diagnostic") {
      action = text.replace(/^diagnostic:\s*/, "report: ");
    } else {
      action = text;
    }
  }
  return { stack, lookahead, action, nodes };
}

function describe(t) {
  return t.spelling && t.spelling !== t.symbol && `'${t.spelling}'` !== t.symbol ? `${t.symbol} '${t.spelling}'` : t.symbol;
}

// The tree the whole run builds, in the order --graph=tree numbers its nodes
// (each node, then its children left to right): the accepted program, or
// what the stack held when the parse stopped, under one "incomplete" node.
// Each entry is the step that made the node; null when the trace and the
// picture disagree (a label differs, or the count), so nothing is hidden.
export function treeBirths(steps, treeDot) {
  const { stack } = runSteps(steps, null);
  const last = steps.length - 1;
  const entries = stack
    .slice(1)
    .filter((e) => e.symbol !== "$end")
    .map((e) => e.node);
  const accepted = steps.some((s) => s.kind === "accept") && entries.length === 1;
  // A parse that stopped: the stack under "incomplete", and the error where
  // the picture shows it, after the stack.
  const stopped = steps.findIndex((s) => s.kind === "error");
  const error = { label: "", children: [], born: stopped < 0 ? last : stopped, leaf: true };
  const roots = accepted ? entries : [{ label: "incomplete", children: [...entries, error], born: last, leaf: false }];
  const order = [];
  const walk = (node) => {
    order.push(node);
    node.children.forEach(walk);
  };
  roots.forEach(walk);
  const labels = new Map();
  for (const m of treeDot.matchAll(/^\s*n(\d+) \[label="((?:[^"\\]|\\.)*)"/gm)) labels.set(Number(m[1]), m[2]);
  if (!accepted && !/^parse error/.test(labels.get(order.length - 1) ?? "")) order.pop();
  if (labels.size !== order.length) return null;
  for (let i = 0; i < order.length; ++i) if (!order[i].leaf && labels.get(i) !== order[i].label) return null;
  return order.map((n) => n.born);
}
