// The playground page: the source in an editor, every edit translated in a
// worker (debounced, the newest source always winning), and beside it what
// vostrel gives for it: output.c, the diagnostic comments as printed, the
// exit status, the located diagnostics as marks and a list, the steps of the
// parse, and pictures of the parse tree and the automata.
import { EditorState, StateEffect, StateField } from "@codemirror/state";
import { Decoration, EditorView, drawSelection, highlightActiveLine, keymap, lineNumbers } from "@codemirror/view";
import { defaultKeymap, history as undoHistory, historyKeymap } from "@codemirror/commands";
import { StreamLanguage, bracketMatching, defaultHighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { c as cMode } from "@codemirror/legacy-modes/mode/clike";
import { setDiagnostics } from "@codemirror/lint";
import programs from "vostrel-programs";
import tokens from "vostrel-tokens";

import { vostrelLanguage } from "./language.js";
import { decodeSource, encodeSource } from "./link.js";
import { Translator } from "./client.js";
import { parseTrace } from "./trace.js";

const kSourceName = "program.src";
const kDebounceMs = 150;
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

const source = new EditorView({
  parent: $("editor"),
  state: EditorState.create({
    doc: "",
    extensions: [
      lineNumbers(),
      undoHistory(),
      drawSelection(),
      highlightActiveLine(),
      bracketMatching(),
      vostrelLanguage(tokens),
      syntaxHighlighting(defaultHighlightStyle),
      keymap.of([...defaultKeymap, ...historyKeymap]),
      traceToken,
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
      syntaxHighlighting(defaultHighlightStyle),
      EditorState.readOnly.of(true),
      EditorView.editable.of(false),
    ],
  }),
});

function replaceDoc(view, text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

// Line and byte column (from 1), as the translator counts, to an offset in
// the editor's document. A line past the last is the end of the source.
function offsetAt(doc, line, column) {
  if (line > doc.lines) return doc.length;
  const l = doc.line(Math.max(1, line));
  let bytes = 0;
  let i = 0;
  while (i < l.text.length && bytes < column - 1) {
    const cp = l.text.codePointAt(i);
    bytes += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    i += cp > 0xffff ? 2 : 1;
  }
  return l.from + i;
}

// The marked range: the span of the caret line, or, for a diagnostic printed
// without its source line (and so without a caret line), the word there.
function rangeOf(doc, d) {
  const from = offsetAt(doc, d.line, d.column);
  const lineEnd = d.line > doc.lines ? doc.length : doc.line(d.line).to;
  let to = Math.min(Math.max(offsetAt(doc, d.line, d.endColumn), from), lineEnd);
  if (d.quote === undefined) {
    const rest = doc.sliceString(from, lineEnd);
    to = from + (/^[A-Za-z0-9]+/.exec(rest)?.[0].length ?? Math.min(1, rest.length));
  }
  return { from, to };
}

function moveCursor(from, to) {
  source.dispatch({ selection: { anchor: from, head: to }, scrollIntoView: true });
  source.focus();
}

// ---- State -------------------------------------------------------------------

const page = {
  tab: "output",
  graph: "tree",
  standardC: false,
  steps: [],
  step: 0,
  translated: null, // the newest result shown
  pending: false, // a request is wanted once the one in flight returns
  inFlight: false,
  timer: 0,
  graphs: {}, // source-independent pictures, by kind
  translations: 0,
};

function options() {
  return { standardC: page.standardC };
}

function extras() {
  const graphs = [];
  if (page.tab === "pictures" && (page.graph === "tree" || !page.graphs[page.graph])) graphs.push(page.graph);
  return { trace: page.tab === "trace", graphs };
}

function sourceChanged() {
  clearTimeout(page.timer);
  page.timer = setTimeout(translateNow, kDebounceMs);
  saveLinkSoon();
}

async function translateNow() {
  if (page.inFlight) {
    page.pending = true;
    return;
  }
  page.inFlight = true;
  page.pending = false;
  const text = source.state.doc.toString();
  try {
    const reply = await translator.request({ source: text, options: options(), extras: extras() });
    if (text === source.state.doc.toString()) show(reply);
  } catch (error) {
    $("state").textContent = String(error.message ?? error);
  } finally {
    page.inFlight = false;
    if (page.pending) translateNow();
  }
}

// ---- Showing a result ---------------------------------------------------------

function show(reply) {
  const result = reply.main;
  page.translated = result;
  page.translations += 1;
  // Milliseconds from the start of the page's navigation.
  page.firstMs ??= performance.now();
  document.body.dataset.translations = String(page.translations);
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
  if (reply.trace) showTrace(reply.trace);
  for (const [kind, r] of Object.entries(reply.graphs ?? {})) {
    if (kind !== "tree") page.graphs[kind] = r.dot;
    else page.tree = r.dot;
  }
  if (page.tab === "pictures") showGraph();
}

function showDiagnostics(result) {
  const doc = source.state.doc;
  const marks = result.diagnostics.map((d) => ({
    ...rangeOf(doc, d),
    severity: d.severity === "error" ? "error" : "warning",
    message: d.note ? `${d.message}\nnote: ${d.note}` : d.message,
    renderMessage() {
      const box = document.createElement("div");
      box.textContent = d.message;
      if (d.note) {
        const note = document.createElement("span");
        note.className = "note";
        note.textContent = `note: ${d.note}`;
        box.append(note);
      }
      return box;
    },
  }));
  source.dispatch(setDiagnostics(source.state, marks));

  const list = $("diagnostics");
  list.replaceChildren();
  result.diagnostics.forEach((d, i) => {
    const item = document.createElement("li");
    item.className = d.severity;
    item.dataset.line = d.line;
    item.dataset.column = d.column;
    const where = document.createElement("span");
    where.className = "where";
    where.textContent = `${d.line}:${d.column}: `;
    const severity = document.createElement("span");
    severity.className = "severity";
    severity.textContent = `${d.severity}: `;
    item.append(where, severity, d.message);
    if (d.note) {
      const note = document.createElement("span");
      note.className = "note";
      note.textContent = `note: ${d.note}`;
      item.append(note);
    }
    item.addEventListener("click", () => moveCursor(marks[i].from, marks[i].to));
    list.append(item);
  });
  // A build without located diagnostics: the comments, without places.
  if (result.diagnostics.length === 0)
    for (const message of result.comments) {
      const item = document.createElement("li");
      item.className = "warning";
      item.textContent = message;
      list.append(item);
    }
  if (list.children.length === 0) {
    const none = document.createElement("li");
    none.className = "none";
    none.textContent = "none";
    list.append(none);
  }
}

// ---- The trace ---------------------------------------------------------------

function showTrace(trace) {
  page.steps = parseTrace(trace.stderr, kSourceName);
  page.listed = null;
  goToStep(0);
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
      item.addEventListener("click", () => goToStep(from + k));
      return item;
    }),
  );
}

function goToStep(index) {
  const steps = page.steps;
  if (steps.length === 0) {
    $("trace-list").replaceChildren();
    $("trace-position").textContent = translator.support?.trace ? "no steps" : "this build has no --trace";
    $("trace-step").textContent = "";
    $("trace-depth").textContent = "";
    return;
  }
  page.step = Math.max(0, Math.min(index, steps.length - 1));
  const step = steps[page.step];
  listSteps(page.step);
  const list = $("trace-list");
  list.querySelector(".current")?.classList.remove("current");
  const item = list.children[page.step - page.listed.from];
  item.classList.add("current");
  item.scrollIntoView({ block: "nearest" });
  $("trace-position").textContent = `step ${page.step + 1} of ${steps.length}`;
  $("trace-depth").textContent = `stack depth ${step.depth}`;
  $("trace-step").textContent = step.text + (step.note ? `\n${step.note}` : "");
  const doc = source.state.doc;
  let range = null;
  if (step.token) {
    const from = offsetAt(doc, step.token.line, step.token.column);
    range = { from, to: Math.max(from, offsetAt(doc, step.token.line, step.token.column + step.token.length)) };
  }
  const effects = [setTraceToken.of(range && range.to > range.from ? range : null)];
  if (range) effects.push(EditorView.scrollIntoView(range.from, { y: "nearest" }));
  source.dispatch({ effects });
}

// ---- Pictures ----------------------------------------------------------------

let viz = null;
const kMostTreeNodes = 1500;
async function showGraph() {
  const dot = page.graph === "tree" ? page.tree : page.graphs[page.graph];
  const box = $("graph");
  if (!translator.support?.graph) {
    $("graph-note").textContent = "this build has no --graph";
    return;
  }
  if (!dot) {
    $("graph-note").textContent = "waiting for the translation…";
    return;
  }
  // Graphviz lays out on this thread, in time that grows faster than the
  // tree: a larger tree would hold up the typing.
  const nodes = dot.match(/^\s*n\d+ \[/gm)?.length ?? 0;
  if (page.graph === "tree" && nodes > kMostTreeNodes) {
    box.replaceChildren();
    $("graph-note").textContent = `the parse tree has ${nodes} nodes; pictures are drawn up to ${kMostTreeNodes}`;
    return;
  }
  $("graph-note").textContent = "drawing…";
  // Graphviz is large: it is loaded when a picture is first wanted.
  viz ??= import("@viz-js/viz").then((m) => m.instance());
  const svg = (await viz).renderSVGElement(dot);
  svg.dataset.graph = page.graph;
  svg.classList.toggle("fit", $("graph-fit").checked);
  box.replaceChildren(svg);
  $("graph-note").textContent = "";
}

// ---- Controls ----------------------------------------------------------------

function selectTab(name) {
  page.tab = name;
  for (const tab of document.querySelectorAll("[role=tab]")) tab.setAttribute("aria-selected", String(tab.dataset.tab === name));
  for (const panel of document.querySelectorAll(".tab")) panel.hidden = panel.id !== `tab-${name}`;
  if (name !== "trace") source.dispatch({ effects: setTraceToken.of(null) });
  translateNow();
}

for (const tab of document.querySelectorAll("[role=tab]")) tab.addEventListener("click", () => selectTab(tab.dataset.tab));
$("trace-first").addEventListener("click", () => goToStep(0));
$("trace-back").addEventListener("click", () => goToStep(page.step - 1));
$("trace-forward").addEventListener("click", () => goToStep(page.step + 1));
$("trace-last").addEventListener("click", () => goToStep(page.steps.length - 1));
$("graph-kind").addEventListener("change", (e) => {
  page.graph = e.target.value;
  if (page.graph === "tree" || !page.graphs[page.graph]) translateNow();
  else showGraph();
});
$("graph-fit").addEventListener("change", (e) => $("graph").querySelector("svg")?.classList.toggle("fit", e.target.checked));
$("standard-c").addEventListener("change", (e) => {
  page.standardC = e.target.checked;
  saveLinkSoon();
  translateNow();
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

for (const [name, text] of Object.entries(programs)) {
  const button = document.createElement("button");
  button.textContent = name;
  button.dataset.program = name;
  button.addEventListener("click", () => replaceDoc(source, text));
  $("samples").append(button);
}

// ---- The address -------------------------------------------------------------

let linkTimer = 0;
function saveLinkSoon() {
  clearTimeout(linkTimer);
  linkTimer = setTimeout(saveLink, 300);
}

async function saveLink() {
  clearTimeout(linkTimer);
  const hash = `#${await encodeSource(source.state.doc.toString())}${page.standardC ? "&c=standard" : ""}`;
  if (hash !== location.hash) history.replaceState(null, "", hash);
}

async function loadFromAddress() {
  const [sourcePart, ...flags] = location.hash.split("&");
  page.standardC = flags.includes("c=standard");
  $("standard-c").checked = page.standardC;
  const text = await decodeSource(sourcePart);
  replaceDoc(source, text ?? programs["fennick (sample)"]);
}

window.addEventListener("hashchange", loadFromAddress);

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
    return reply.main;
  },
  // The source in the editor, and the translation the page shows.
  get source() {
    return source.state.doc.toString();
  },
  get shown() {
    return page.translated;
  },
  // How long the page took from its navigation to its first translation.
  get firstTranslationMs() {
    return page.firstMs;
  },
};

translator.ready.then(
  (support) => {
    $("graph-kind").disabled = !support.graph;
    loadFromAddress().then(translateNow);
  },
  (error) => {
    $("state").textContent = `the translator did not load: ${error.message}`;
  },
);
