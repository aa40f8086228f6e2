// The playground page: the source in an editor, every edit translated in a
// worker, and beside it what vostrel gives for it: output.c, the diagnostic
// comments as printed, the exit status, the located diagnostics as marks and
// a list, the parse step by step with its stack, pictures of the parse tree
// and the automata, and a run of the translated program.
//
// Every edit of the source or the options has a number; each request to the
// worker carries the edit it was made for, and an answer for an edit that
// is no longer the newest is dropped, so a late answer never replaces what
// the user is looking at.
import { EditorState, StateEffect, StateField } from "@codemirror/state";
import { Decoration, EditorView, drawSelection, highlightActiveLine, keymap, lineNumbers } from "@codemirror/view";
import { defaultKeymap, history as undoHistory, historyKeymap } from "@codemirror/commands";
import { StreamLanguage, bracketMatching } from "@codemirror/language";
import { c as cMode } from "@codemirror/legacy-modes/mode/clike";
import { setDiagnostics } from "@codemirror/lint";
import programs from "vostrel-programs";
import tokens from "vostrel-tokens";

import { vostrelLanguage } from "./language.js";
import { addressFlags, encodeSource, kOpeningProgram, readAddress } from "./link.js";
import { Translator } from "./client.js";
import { parseTrace } from "./trace.js";
import { neighbourhood, readAutomaton, runSteps, treeBirths } from "./parse_view.js";
import { theme } from "./theme.js";
import { offsetAt, rangeOf } from "./places.js";
import { outputExtensions, sourceExtensions } from "./debugger.js";
import { RunPanel } from "./run_panel.js";

const kSourceName = "program.src";
// A translation of an ordinary source takes a few milliseconds: the pause
// only gathers the keys of one burst of typing.
const kDebounceMs = 40;
const $ = (id) => document.getElementById(id);

// What the exit statuses say, as --help puts them.
const kStatusMeaning = {
  0: "the parse reached the end of the source",
  1: "the parse stopped early: output.c is incomplete",
  2: "no output.c: a translation limit or a fatal failure",
};

// Started first: the worker compiles the module while the page sets up.
const translator = new Translator();

// ---- Editors ---------------------------------------------------------------

const setTraceToken = StateEffect.define();
const traceToken = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    marks = marks.map(tr.changes);
    for (const e of tr.effects)
      if (e.is(setTraceToken))
        marks = e.value ? Decoration.set([Decoration.mark({ class: "cm-trace-token" }).range(e.value.from, e.value.to)]) : Decoration.none;
    return marks;
  },
  provide: (f) => EditorView.decorations.from(f),
});

// The editors take the place of the plain texts that the page's opening
// script may have shown meanwhile (index.html).
$("editor").replaceChildren();
$("output").replaceChildren();

const source = new EditorView({
  parent: $("editor"),
  state: EditorState.create({
    doc: "",
    extensions: [
      sourceExtensions,
      undoHistory(),
      drawSelection(),
      highlightActiveLine(),
      bracketMatching(),
      vostrelLanguage(tokens),
      theme,
      keymap.of([{ key: "Mod-Enter", run: () => (runPanel.start({ debug: false }), true) }, ...defaultKeymap, ...historyKeymap]),
      traceToken,
      EditorView.contentAttributes.of({ "aria-label": "Source program" }),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) sourceChanged();
      }),
    ],
  }),
});

const output = new EditorView({
  parent: $("output"),
  state: EditorState.create({
    doc: "",
    extensions: [
      lineNumbers(),
      StreamLanguage.define(cMode),
      outputExtensions,
      theme,
      EditorState.readOnly.of(true),
      EditorView.contentAttributes.of({ "aria-label": "output.c", tabindex: "0" }),
    ],
  }),
});

// Run and Debug, in a worker of their own (run_panel.js).
const runPanel = new RunPanel({
  source,
  output,
  edit: () => page.edit,
  options: () => options(),
  translatedFor: (edit) => (page.shownEdit === edit ? page.translated : null),
  showDiagnostics: (result) => showDiagnostics(result),
  selectTab: (name) => selectTab(name),
});

function replaceDoc(view, text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

function moveCursor(from, to) {
  source.dispatch({ selection: { anchor: from, head: to }, scrollIntoView: true });
  source.focus();
}

// ---- State -------------------------------------------------------------------

const page = {
  tab: "output",
  graph: "tree",
  standardC: true,
  edit: 0, // the newest edit of the source or the options
  editAt: 0, // when it was made (performance.now())
  shownEdit: -1, // the edit whose translation is shown
  tracedEdit: -1, // the edit whose trace the steps come from
  treeEdit: -1, // the edit whose parse tree page.tree is
  steps: [],
  step: 0,
  translated: null, // the newest result shown
  busy: false, // a request is with the worker
  timer: 0,
  graphs: {}, // source-independent pictures, by kind
  translations: 0,
};

function options() {
  return { standardC: page.standardC };
}

function newEdit() {
  page.edit += 1;
  page.editAt = performance.now();
  document.body.dataset.edit = String(page.edit);
}

function sourceChanged() {
  newEdit();
  clearTimeout(page.timer);
  page.timer = setTimeout(pump, kDebounceMs);
  saveLinkSoon();
}

// What the page still lacks for the newest edit, as the next request: the
// translation first (the marks wait for nothing else), then the trace when
// the steps are wanted, then a picture.
function nextRequest() {
  const edit = page.edit;
  const text = source.state.doc.toString();
  const base = { source: text, options: options() };
  if (page.shownEdit !== edit) return { edit, message: { ...base, extras: {} }, apply: show };
  // A tree too large to draw has no use for the steps either.
  const treeWanted = page.tab === "pictures" && page.graph === "tree";
  const treeDrawn = treeWanted && page.treeEdit === edit && page.treeNodes <= kMostTreeNodes;
  const wantsSteps = page.tab === "trace" || (page.tab === "pictures" && page.graph !== "scanner" && (!treeWanted || treeDrawn));
  const kinds = [];
  if (wantsSteps && translator.support?.graph && !page.graphs.parser) kinds.push("parser");
  if (page.tab === "pictures" && page.graph === "scanner" && !page.graphs.scanner) kinds.push("scanner");
  if (treeWanted && page.treeEdit !== edit) kinds.push("tree");
  const trace = wantsSteps && translator.support?.trace && page.tracedEdit !== edit;
  if (!trace && kinds.length === 0) return null;
  return { edit, message: { ...base, main: false, extras: { trace, graphs: kinds } }, apply: showExtras };
}

// One request at a time; what it brings is shown only if it still belongs
// to the newest edit.
async function pump() {
  clearTimeout(page.timer);
  if (page.busy || !translator.support) return;
  page.busy = true;
  try {
    for (let want = nextRequest(); want; want = nextRequest()) {
      let reply;
      try {
        reply = await translator.request(want.message);
      } catch (error) {
        $("state").textContent = String(error.message ?? error);
        break;
      }
      if (want.edit === page.edit) want.apply(reply, want.edit);
    }
  } finally {
    page.busy = false;
  }
}

// ---- Showing a result ---------------------------------------------------------

function show(reply, edit) {
  const result = reply.main;
  page.translated = result;
  page.shownEdit = edit;
  page.translations += 1;
  // Milliseconds from the start of the page's navigation, unless the
  // opening script showed this translation earlier.
  page.firstMs ??= window.vostrelOpening?.shownMs ?? performance.now();
  page.editorsShownMs ??= performance.now();
  $("state").textContent = `translated in ${reply.ms.toFixed(1)} ms`;

  replaceDoc(output, result.output ?? "");
  $("output-note").textContent =
    result.output === null ? "vostrel wrote no output.c for this source" : `${result.output.length} bytes`;
  $("download").disabled = result.output === null;
  $("stdout").textContent = result.stdout;
  const status = result.status === null ? `crashed: ${result.crash}` : `exit status ${result.status}`;
  $("exit-status").textContent = status;
  $("exit-status").classList.toggle("failed", result.status !== 0);
  $("exit-meaning").textContent = kStatusMeaning[result.status] ?? "";
  $("stderr").textContent = result.stderr;
  // A run that wrote nothing says why there.
  if (result.status === 2) $("stderr-box").open = true;
  showDiagnostics(result);
  document.body.dataset.shown = String(edit);
  document.body.dataset.translations = String(page.translations);
  // The marks are on the screen at the next frame.
  const editAt = page.editAt;
  requestAnimationFrame(() => {
    page.keyToMarksMs = performance.now() - editAt;
    document.body.dataset.marked = String(edit);
  });
  if (page.translations === 1) startOffline();
}

function showExtras(reply, edit) {
  for (const [kind, r] of Object.entries(reply.graphs ?? {})) {
    if (kind === "tree") {
      page.tree = r.dot;
      page.treeNodes = nodesOf(r.dot);
      page.treeEdit = edit;
    } else {
      page.graphs[kind] = r.dot;
      if (kind === "parser") page.automaton = r.dot ? readAutomaton(r.dot) : null;
    }
  }
  if (reply.trace) showTrace(reply.trace, edit);
  if (page.tab === "pictures") showGraph();
  else if (page.tab === "trace") goToStep(page.step);
}

// The list of diagnostics speaks only when what it says changes: a summary
// in a live region, not every entry again at each key.
function announce(result) {
  const counts = { error: 0, warning: 0 };
  for (const d of result.diagnostics) counts[d.severity] = (counts[d.severity] ?? 0) + 1;
  const first = result.diagnostics[0];
  const text =
    result.diagnostics.length === 0
      ? "no diagnostics"
      : `${counts.error} errors, ${counts.warning} warnings; first at line ${first.line}: ${first.message}`;
  if ($("announce").textContent !== text) $("announce").textContent = text;
}

// The editor's marks by the diagnostic's severity: a note (a call before
// the definition it needed) is information, a runtime error an error.
const kMarkSeverity = { error: "error", warning: "warning", note: "info", "runtime error": "error" };

// A diagnostic's notes, each on a line of its own.
function notesOf(d) {
  return d.notes.map((n) => {
    const note = document.createElement("span");
    note.className = "note";
    note.textContent = `note: ${n.message}`;
    return note;
  });
}

// A diagnostic's explanation, as `vostrel --explain` prints it, from the
// module the worker holds (so offline too), asked for once a code.
const explanations = new Map(); // code -> the promise of its text
function explanationOf(code) {
  if (!explanations.has(code)) {
    const asked = translator.request({ explain: code }).then((reply) => reply.explanation ?? `no explanation of ${code}`);
    asked.catch(() => explanations.delete(code));
    explanations.set(code, asked);
  }
  return explanations.get(code);
}

// The explanations the user opened, as "CODE#k" (the k-th entry of that
// code): the list is written anew at each edit, and they stay open.
const openExplanations = new Set();

// The button with the diagnostic's code that opens its explanation under
// the entry, and the place it is shown in.
function explanationParts(code, key, id) {
  const toggle = document.createElement("button");
  toggle.type = "button";
  toggle.className = "explain";
  toggle.textContent = code;
  toggle.title = `what ${code} means, with examples`;
  toggle.setAttribute("aria-label", `explain ${code}`);
  toggle.setAttribute("aria-controls", id);
  const text = document.createElement("pre");
  text.className = "explanation";
  text.id = id;
  const show = (open) => {
    toggle.setAttribute("aria-expanded", String(open));
    text.hidden = !open;
    if (!open) return;
    explanationOf(code).then(
      (explanation) => (text.textContent = explanation),
      () => (text.textContent = "the explanation did not come; try again"),
    );
  };
  toggle.addEventListener("click", () => {
    const open = !openExplanations.has(key);
    if (open) openExplanations.add(key);
    else openExplanations.delete(key);
    show(open);
  });
  show(openExplanations.has(key));
  return [toggle, text];
}

function showDiagnostics(result) {
  const doc = source.state.doc;
  const marks = result.diagnostics.map((d) => ({
    ...rangeOf(doc, d),
    severity: kMarkSeverity[d.severity] ?? "error",
    message: [d.message, ...d.notes.map((n) => `note: ${n.message}`)].join("\n"),
    renderMessage() {
      const box = document.createElement("div");
      box.textContent = d.message;
      box.append(...notesOf(d));
      return box;
    },
  }));
  source.dispatch(setDiagnostics(source.state, marks));

  const list = $("diagnostics");
  list.replaceChildren();
  const ofCode = new Map();
  result.diagnostics.forEach((d, i) => {
    const item = document.createElement("li");
    // A note is "info" here: ".note" is a note line inside an entry.
    item.className = d.severity === "note" ? "info" : d.severity;
    item.dataset.line = d.line;
    item.dataset.column = d.column;
    const button = document.createElement("button");
    button.type = "button";
    const where = document.createElement("span");
    where.className = "where";
    where.textContent = `${d.line}:${d.column}: `;
    const severity = document.createElement("span");
    severity.className = "severity";
    severity.textContent = `${d.severity}: `;
    button.append(where, severity, d.message, ...notesOf(d));
    button.addEventListener("click", () => moveCursor(marks[i].from, marks[i].to));
    item.append(button);
    if (d.code) {
      const k = ofCode.get(d.code) ?? 0;
      ofCode.set(d.code, k + 1);
      item.append(...explanationParts(d.code, `${d.code}#${k}`, `explanation-${i}`));
    }
    list.append(item);
  });
  if (list.children.length === 0) {
    const none = document.createElement("li");
    none.className = "none";
    none.textContent = "none";
    list.append(none);
  }
  announce(result);
}

// ---- The trace ---------------------------------------------------------------

// A new trace for the same edit (the pane opened again) keeps the step the
// user is at; a trace of a new edit starts at the first step.
function showTrace(trace, edit) {
  const sameEdit = edit === page.tracedEdit;
  page.steps = parseTrace(trace.stderr, kSourceName);
  page.tracedEdit = edit;
  page.births = null;
  if (!sameEdit) page.stepped = false;
  page.listed = null;
  goToStep(sameEdit ? page.step : 0);
  document.body.dataset.traced = String(edit);
}

// The list shows the steps around the current one: a deep source has tens
// of thousands, and the page lists a few hundred at a time.
const kListed = 400;
function listSteps(around) {
  const steps = page.steps;
  const shown = page.listed;
  const nearTop = (l) => around < l.from + 20 && l.from > 0;
  const nearBottom = (l) => around >= l.to - 20 && l.to < steps.length;
  if (shown && around >= shown.from && around < shown.to && !nearTop(shown) && !nearBottom(shown)) return;
  const from = Math.max(0, Math.min(around - kListed / 2, steps.length - kListed));
  const to = Math.min(steps.length, from + kListed);
  page.listed = { from, to };
  const list = $("trace-list");
  list.start = from + 1;
  list.replaceChildren(
    ...steps.slice(from, to).map((s, k) => {
      const item = document.createElement("li");
      item.className = s.kind;
      item.textContent = s.text;
      item.addEventListener("click", () => {
        page.stepped = true;
        goToStep(from + k);
      });
      return item;
    }),
  );
}

function setPosition(text) {
  for (const e of document.querySelectorAll(".trace-position")) e.textContent = text;
}

function goToStep(index) {
  const steps = page.steps;
  if (steps.length === 0) {
    $("trace-list").replaceChildren();
    setPosition(translator.support?.trace ? "no steps" : "this build has no --trace");
    for (const id of ["trace-step", "trace-depth", "parse-action", "parse-lookahead", "parse-rest"]) $(id).textContent = "";
    $("parse-stack").replaceChildren();
    return;
  }
  page.step = Math.max(0, Math.min(index, steps.length - 1));
  const step = steps[page.step];
  listSteps(page.step);
  const list = $("trace-list");
  list.querySelector(".current")?.classList.remove("current");
  const item = list.children[page.step - page.listed.from];
  item.classList.add("current");
  if (page.tab === "trace") item.scrollIntoView({ block: "nearest" });
  setPosition(`step ${page.step + 1} of ${steps.length}`);
  $("trace-depth").textContent = `stack depth ${step.depth}`;
  $("trace-step").textContent = step.text + (step.note ? `\n${step.note}` : "");
  showParseState();
  const doc = source.state.doc;
  let range = null;
  if (step.token) {
    const from = offsetAt(doc, step.token.line, step.token.column);
    range = { from, to: Math.max(from, offsetAt(doc, step.token.line, step.token.column + step.token.length)) };
  }
  const stepping = page.tab === "trace" || page.tab === "pictures";
  const effects = [setTraceToken.of(stepping && range && range.to > range.from ? range : null)];
  if (range && stepping) effects.push(EditorView.scrollIntoView(range.from, { y: "nearest" }));
  source.dispatch({ effects });
  if (page.tab === "pictures") stepPicture();
}

// The stack as a textbook draws it: state over symbol, bottom first; a deep
// stack shows its bottom and its top.
const kStackShown = 24;
function showParseState() {
  const run = runSteps(page.steps, page.automaton, page.step);
  page.topState = run.stack[run.stack.length - 1].state;
  $("parse-action").textContent = run.action;
  const stack = run.stack;
  const entry = (e, i) => {
    const item = document.createElement("li");
    const state = document.createElement("span");
    state.className = "state";
    state.textContent = e.state === null ? "?" : String(e.state);
    item.append(state, e.symbol === "" ? "⊥" : e.spelling && e.symbol === "ID" ? e.spelling : e.symbol);
    item.title = e.spelling ? `${e.symbol} '${e.spelling}'` : e.symbol || "bottom of the stack";
    if (i === stack.length - 1) item.className = "top";
    return item;
  };
  let entries;
  if (stack.length <= kStackShown) entries = stack.map(entry);
  else {
    const gap = document.createElement("li");
    gap.className = "elided";
    gap.textContent = `… ${stack.length - kStackShown} more …`;
    const top = stack.length - (kStackShown - 4);
    entries = [...stack.slice(0, 4).map(entry), gap, ...stack.slice(top).map((e, k) => entry(e, top + k))];
  }
  $("parse-stack").replaceChildren(...entries);
  const t = run.lookahead;
  $("parse-lookahead").textContent = t ? (t.spelling ? `${t.symbol} '${t.spelling}'` : t.symbol) : "none held: read when a state needs one";
  // The rest of the input: from the lookahead, or after the last token shifted.
  const doc = source.state.doc;
  const tokenStep = page.steps[page.step].token;
  let from = 0;
  if (t) from = offsetAt(doc, t.line, t.column);
  else if (tokenStep) from = offsetAt(doc, tokenStep.line, tokenStep.column + tokenStep.length);
  const rest = doc.sliceString(from, Math.min(doc.length, from + 200)).replace(/\s+/g, " ").trim();
  $("parse-rest").textContent = rest === "" ? "$end" : rest.length > 80 ? `${rest.slice(0, 80)}…` : rest;
}

function stepBy(how) {
  page.stepped = true;
  const last = page.steps.length - 1;
  const to = { first: 0, back: page.step - 1, forward: page.step + 1, last }[how];
  goToStep(to);
}

// ---- Pictures ----------------------------------------------------------------

// Graphviz and the zoom are loaded when a picture is first wanted: most
// visits never draw one.
let viz = null;
let picture = null;
let pictures = null;
const kMostTreeNodes = 1500;
const nodesOf = (dot) => dot?.match(/^\s*n\d+ \[/gm)?.length ?? 0;

function dotFor(kind) {
  if (kind === "tree") return page.tree;
  if (kind === "near") return page.automaton && neighbourhood(page.automaton, page.topState ?? 0, 1);
  return page.graphs[kind];
}

async function showGraph() {
  const kind = page.graph;
  if (!translator.support?.graph) {
    $("graph-note").textContent = "this build has no --graph";
    return;
  }
  if (kind !== "scanner" && page.steps.length > 0) showParseState();
  const dot = dotFor(kind);
  if (!dot || (kind === "tree" && page.treeEdit !== page.edit)) {
    $("graph-note").textContent = "waiting for the translation…";
    return;
  }
  // Graphviz lays out on this thread, in time that grows faster than the
  // tree: a larger tree would hold up the typing.
  const nodes = kind === "tree" ? page.treeNodes : 0;
  if (kind === "tree" && nodes > kMostTreeNodes) {
    picture?.clear();
    $("graph-note").textContent = `the parse tree has ${nodes} nodes; pictures are drawn up to ${kMostTreeNodes}`;
    return;
  }
  if (page.drawn?.dot === dot && picture?.svg) {
    if (picture.unfitted) openView(kind);
    stepPicture();
    return;
  }
  $("graph-note").textContent = "drawing…";
  viz ??= import("@viz-js/viz").then((m) => m.instance());
  pictures ??= import("./pictures.js").then((m) => new m.Picture($("graph")));
  const svg = (await viz).renderSVGElement(dot);
  picture = await pictures;
  if (kind !== page.graph || dot !== dotFor(kind)) return; // superseded while loading
  svg.dataset.graph = kind;
  svg.setAttribute("aria-label", $("graph-kind").selectedOptions[0].textContent);
  const sameKind = page.drawn?.kind === kind && kind !== "near";
  const keep = sameKind ? picture.transform() : null;
  picture.show(svg);
  page.drawn = { kind, dot };
  if (kind === "tree") page.births = page.steps.length && page.tracedEdit === page.edit ? treeBirths(page.steps, dot) : null;
  $("graph-note").textContent = kind === "near" ? `state ${page.topState ?? 0} and its neighbours` : "";
  if (keep) picture.set(keep);
  else openView(kind);
  stepPicture({ moved: !keep });
}

// How a picture first shows: the parse tree at a scale its labels can be
// read at, its root at the top in the middle; an automaton whole.
function openView(kind) {
  if (kind === "tree") picture.fitWidth(picture.node("n0"));
  else picture.fit();
}

// The picture follows the step: the tree shows the nodes built so far, the
// automaton marks the state on top of the stack and brings it into view.
function stepPicture({ moved = false } = {}) {
  if (!picture?.svg || page.steps.length === 0) return;
  const kind = page.drawn?.kind;
  // Until the user steps, the whole tree and the whole automaton.
  if (!page.stepped && kind !== "near") {
    for (const g of picture.svg.querySelectorAll(".unborn, .born-now, .current")) g.classList.remove("unborn", "born-now", "current");
    return;
  }
  if (kind === "tree") {
    if (!page.births) page.births = page.tracedEdit === page.edit ? treeBirths(page.steps, page.drawn.dot) : null;
    const births = page.births;
    if (!births) return;
    const born = (n) => births[n] <= page.step;
    for (const g of picture.svg.querySelectorAll("g.node")) {
      const n = Number(g.querySelector("title")?.textContent.slice(1));
      g.classList.toggle("unborn", !born(n));
      g.classList.toggle("born-now", births[n] === page.step);
    }
    for (const g of picture.svg.querySelectorAll("g.edge")) {
      const m = /n(\d+)->n(\d+)/.exec(g.querySelector("title")?.textContent ?? "");
      if (m) g.classList.toggle("unborn", !born(Number(m[2])));
    }
  } else if (kind === "parser" || kind === "near") {
    if (kind === "near" && page.drawn.dot !== dotFor("near")) {
      showGraph();
      return;
    }
    const title = `s${page.topState ?? 0}`;
    picture.svg.querySelector("g.node.current")?.classList.remove("current");
    const node = picture.node(title);
    node?.classList.add("current");
    if (kind === "parser" && !moved) picture.centreOn(node);
  }
}

// ---- Controls ----------------------------------------------------------------

const tabs = [...document.querySelectorAll("[role=tab]")];
function selectTab(name) {
  page.tab = name;
  for (const tab of tabs) {
    const selected = tab.dataset.tab === name;
    tab.setAttribute("aria-selected", String(selected));
    tab.tabIndex = selected ? 0 : -1;
  }
  for (const panel of document.querySelectorAll(".tab")) panel.hidden = panel.id !== `tab-${name}`;
  if (name === "output" || name === "language" || name === "run") source.dispatch({ effects: setTraceToken.of(null) });
  if (name === "run") runPanel.prepare();
  if (name === "trace") goToStep(page.step);
  if (name === "pictures") showGraph();
  pump();
}

for (const tab of tabs) {
  tab.addEventListener("click", () => selectTab(tab.dataset.tab));
  // The tabs as one control: the arrows move between them.
  tab.addEventListener("keydown", (e) => {
    const move = { ArrowRight: 1, ArrowLeft: -1 }[e.key];
    if (!move) return;
    const next = tabs[(tabs.indexOf(tab) + move + tabs.length) % tabs.length];
    selectTab(next.dataset.tab);
    next.focus();
    e.preventDefault();
  });
}
for (const button of document.querySelectorAll("[data-step]"))
  button.addEventListener("click", () => stepBy(button.dataset.step));

// Left and right step the parse wherever the steps are shown, except in a
// control that has its own use for them.
for (const pane of [$("tab-trace"), $("tab-pictures")])
  pane.addEventListener("keydown", (e) => {
    if (e.target.closest("select, input, [role=tab]") || e.altKey || e.ctrlKey || e.metaKey) return;
    const how = { ArrowLeft: "back", ArrowRight: "forward", Home: "first", End: "last" }[e.key];
    if (how && !e.shiftKey) {
      stepBy(how);
      e.preventDefault();
    }
  });
$("graph").addEventListener("keydown", (e) => {
  if (!picture) return;
  const zoomKeys = { "+": () => picture.zoomBy(1.25), "=": () => picture.zoomBy(1.25), "-": () => picture.zoomBy(0.8) };
  const panKeys = { ArrowLeft: [40, 0], ArrowRight: [-40, 0], ArrowUp: [0, 40], ArrowDown: [0, -40] };
  if (zoomKeys[e.key]) zoomKeys[e.key]();
  else if (e.key === "0") picture.fit();
  else if (e.key === "1") picture.oneToOne();
  else if (e.shiftKey && panKeys[e.key]) picture.panBy(...panKeys[e.key]);
  else if (e.key === "ArrowUp" || e.key === "ArrowDown") picture.panBy(...panKeys[e.key]);
  else return;
  e.preventDefault();
  e.stopPropagation();
});
$("zoom-in").addEventListener("click", () => picture?.zoomBy(1.25));
$("zoom-out").addEventListener("click", () => picture?.zoomBy(0.8));
$("zoom-fit").addEventListener("click", () => picture?.fit());
$("zoom-one").addEventListener("click", () => picture?.oneToOne());
$("graph-kind").addEventListener("change", (e) => {
  page.graph = e.target.value;
  showGraph();
  pump();
});
$("standard-c").addEventListener("change", (e) => {
  page.standardC = e.target.checked;
  newEdit();
  saveLinkSoon();
  pump();
});
$("download").addEventListener("click", () => {
  if (page.translated?.output == null) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([page.translated.output], { type: "text/x-c" }));
  link.download = "output.c";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});
$("copy-link").addEventListener("click", async () => {
  await saveLink();
  try {
    await navigator.clipboard.writeText(location.href);
    $("state").textContent = "link copied";
  } catch {
    $("state").textContent = "the address bar holds the link";
  }
});

for (const name of Object.keys(programs)) {
  const option = document.createElement("option");
  option.value = name;
  option.textContent = name;
  $("examples").append(option);
}
$("examples").addEventListener("change", (e) => {
  const name = e.target.value;
  if (!name) return;
  replaceDoc(source, programs[name]);
  e.target.value = "";
});

// ---- The address -------------------------------------------------------------

let linkTimer = 0;
function saveLinkSoon() {
  clearTimeout(linkTimer);
  linkTimer = setTimeout(saveLink, 300);
}

async function saveLink() {
  clearTimeout(linkTimer);
  const edit = page.edit;
  const hash = `#${await encodeSource(source.state.doc.toString())}${addressFlags(page)}`;
  if (hash !== location.hash) history.replaceState(null, "", hash);
  document.body.dataset.linked = String(edit);
}

function open({ source: text, standardC }) {
  if (standardC !== page.standardC) newEdit();
  page.standardC = standardC;
  $("standard-c").checked = standardC;
  replaceDoc(source, text);
}

async function loadFromAddress() {
  open(await readAddress(location.hash, programs[kOpeningProgram]));
  pump();
}

window.addEventListener("hashchange", loadFromAddress);

// ---- Offline -----------------------------------------------------------------

// Once the page works, a service worker keeps its files, so it opens again
// without the network. Not where there is none (a page from file:). Its
// installation compiles the page's scripts again for its cache, so it waits
// until the page has been idle a while rather than compete with the typing.
const kOfflineAfterMs = 3000;
function startOffline() {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  const register = () => navigator.serviceWorker.register("sw.js").catch(() => {});
  setTimeout(() => (window.requestIdleCallback ?? setTimeout)(register), kOfflineAfterMs);
}

// ---- Start -------------------------------------------------------------------

// The API for scripts and the console: the same translation as the page's,
// with the bytes too.
window.vostrel = {
  ready: translator.ready,
  get support() {
    return translator.support;
  },
  async translate(text, opts = {}) {
    await translator.ready;
    const reply = await translator.request({ source: text, options: opts, extras: {}, keepBytes: true });
    // ms: how long the translation took inside the worker.
    return { ...reply.main, ms: reply.ms };
  },
  // The program run as `vostrel --run program.src ARGS...` runs it: its
  // standard output (the comments, then what the program prints), standard
  // error and exit status.
  async run(text, args = [], opts = {}) {
    await translator.ready;
    const reply = await translator.request({ source: text, options: { ...opts, run: args.map(String) }, extras: {}, keepBytes: true });
    return { ...reply.main, ms: reply.ms };
  },
  // A diagnostic's explanation by its code ("V0302"), as `vostrel --explain
  // CODE` prints it; null for no such code.
  async explain(code) {
    await translator.ready;
    return (await translator.request({ explain: String(code) })).explanation;
  },
  // The source in the editor, and the translation the page shows.
  get source() {
    return source.state.doc.toString();
  },
  get shown() {
    return page.translated;
  },
  // How long the page took from its navigation to its first translation,
  // and from the last edit to its marks on the screen.
  get firstTranslationMs() {
    return page.firstMs;
  },
  // The same, to the editors showing it (the page shows the opening
  // translation as plain text while it builds them).
  get editorsShownMs() {
    return page.editorsShownMs;
  },
  get keyToMarksMs() {
    return page.keyToMarksMs;
  },
};

// The worker translates what the address opens before anything else: the
// page shows that as soon as the editors are built, and asks for nothing
// more until the translator is ready.
translator.opening.then(
  (opening) => {
    open(opening);
    show(opening.reply, page.edit);
  },
  () => loadFromAddress(),
);
translator.ready.then(
  (support) => {
    $("graph-kind").disabled = !support.graph;
    pump();
  },
  (error) => {
    $("state").textContent = `the translator did not load: ${error.message}`;
  },
);
