// The step debugger's parts of the page: in the source editor, the line
// numbers that set breakpoints and the mark of the statement the program is
// at; in output.c, the line that statement became; in the Run tab, the
// buttons that move the program, the call stack and the variables of the
// chosen frame. What a stop says comes from the run worker (run_panel.js
// drives it); this file only shows it.
//
// Breakpoints belong to the source, not to a run: they are kept as places in
// the editor's document, which move with its edits, and a session is given
// their lines when it starts and whenever they change.
import { RangeSet, StateEffect, StateField } from "@codemirror/state";
import { Decoration, EditorView, GutterMarker, gutter } from "@codemirror/view";

import { offsetAt } from "./places.js";

const $ = (id) => document.getElementById(id);

// ---- Breakpoints -------------------------------------------------------------

class BreakpointPlace extends GutterMarker {}
const kPlace = new BreakpointPlace();

const toggleBreakpoint = StateEffect.define(); // the offset of a line's start
const setBreakpointLines = StateEffect.define(); // [line, ...], as a session set them

export const breakpoints = StateField.define({
  create: () => RangeSet.empty,
  update(set, tr) {
    set = set.map(tr.changes);
    for (const e of tr.effects) {
      if (e.is(toggleBreakpoint)) {
        let had = false;
        set.between(e.value, e.value, (from) => {
          if (from === e.value) had = true;
        });
        set = had ? set.update({ filter: (from) => from !== e.value }) : set.update({ add: [kPlace.range(e.value)], sort: true });
      } else if (e.is(setBreakpointLines)) {
        const doc = tr.state.doc;
        const starts = [...new Set(e.value.filter((l) => l >= 1 && l <= doc.lines))].sort((a, b) => a - b);
        set = RangeSet.of(starts.map((l) => kPlace.range(doc.line(l).from)));
      }
    }
    return set;
  },
});

export function breakpointLines(state) {
  const lines = [];
  for (let at = state.field(breakpoints).iter(); at.value; at.next()) lines.push(state.doc.lineAt(at.from).number);
  return lines;
}

// A line number is a toggle of the line's breakpoint. One of them, the
// cursor's line, is in the tab order; the up and down arrows move along.
class LineNumber extends GutterMarker {
  constructor(line, set, focusable) {
    super();
    this.line = line;
    this.set = set;
    this.focusable = focusable;
  }
  eq(other) {
    return other.line === this.line && other.set === this.set && other.focusable === this.focusable;
  }
  toDOM() {
    const number = document.createElement("span");
    number.className = this.set ? "cm-breakpoint-toggle cm-breakpoint" : "cm-breakpoint-toggle";
    number.textContent = String(this.line);
    number.dataset.line = String(this.line);
    number.setAttribute("role", "button");
    number.setAttribute("aria-label", `Breakpoint at line ${this.line}`);
    number.setAttribute("aria-pressed", String(this.set));
    number.tabIndex = this.focusable ? 0 : -1;
    return number;
  }
}

// The width of the widest number, as the gutter reserves it.
class Spacer extends GutterMarker {
  constructor(lines) {
    super();
    this.lines = lines;
  }
  eq(other) {
    return other.lines === this.lines;
  }
  toDOM() {
    const number = document.createElement("span");
    number.className = "cm-breakpoint-spacer";
    number.textContent = String(this.lines);
    return number;
  }
}

function numberAt(view, line) {
  const cursor = view.state.doc.lineAt(view.state.selection.main.head).number;
  let set = false;
  view.state.field(breakpoints).between(line.from, line.from, (from) => {
    if (from === line.from) set = true;
  });
  return new LineNumber(line.number, set, line.number === cursor);
}

const breakpointGutter = gutter({
  class: "cm-lineNumbers cm-breakpoints",
  lineMarker: (view, block) => numberAt(view, view.state.doc.lineAt(block.from)),
  lineMarkerChange: (update) =>
    update.selectionSet || update.docChanged || update.startState.field(breakpoints) !== update.state.field(breakpoints),
  initialSpacer: (view) => new Spacer(view.state.doc.lines),
  updateSpacer: (spacer, update) => new Spacer(update.state.doc.lines),
});

// Clicks, Enter and Space toggle; the arrows move the cursor, and with it
// the focusable number, a line up or down.
function lineNumberKeys(view, changed) {
  // The editor hides its gutters from assistive technology, as they only
  // repeat what the lines say; these numbers are controls.
  const gutters = view.dom.querySelector(".cm-gutters");
  gutters?.removeAttribute("aria-hidden");
  gutters?.setAttribute("role", "group");
  gutters?.setAttribute("aria-label", "Breakpoints");
  const focusLine = (line) =>
    requestAnimationFrame(() => view.dom.querySelector(`.cm-breakpoint-toggle[data-line="${line}"]`)?.focus());
  const toggle = (line) => {
    view.dispatch({ effects: toggleBreakpoint.of(view.state.doc.line(line).from) });
    changed();
    focusLine(line);
  };
  view.dom.addEventListener("click", (e) => {
    const number = e.target.closest?.(".cm-breakpoint-toggle");
    if (number) toggle(Number(number.dataset.line));
  });
  view.dom.addEventListener("keydown", (e) => {
    const number = e.target.closest?.(".cm-breakpoint-toggle");
    if (!number || e.altKey || e.ctrlKey || e.metaKey) return;
    const line = Number(number.dataset.line);
    const move = { ArrowUp: -1, ArrowDown: 1 }[e.key];
    if (e.key === "Enter" || e.key === " ") toggle(line);
    else if (move && line + move >= 1 && line + move <= view.state.doc.lines) {
      view.dispatch({ selection: { anchor: view.state.doc.line(line + move).from }, scrollIntoView: true });
      focusLine(line + move);
    } else return;
    e.preventDefault();
  });
}

// ---- Where the program is ----------------------------------------------------

const setSpot = StateEffect.define(); // { from, to } or null

const spot = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    marks = marks.map(tr.changes);
    for (const e of tr.effects)
      if (e.is(setSpot)) {
        if (!e.value) marks = Decoration.none;
        else {
          const { from, to } = e.value;
          const ranges = [Decoration.line({ class: "cm-debug-line" }).range(tr.state.doc.lineAt(from).from)];
          if (to > from) ranges.push(Decoration.mark({ class: "cm-debug-statement" }).range(from, to));
          marks = Decoration.set(ranges, true);
        }
      }
    return marks;
  },
  provide: (f) => EditorView.decorations.from(f),
});

// The source editor's part: the line numbers with breakpoints (in place of
// the plain line numbers) and the statement's mark.
export const sourceExtensions = [breakpointGutter, breakpoints, spot];
// output.c's part: the line the statement became.
export const outputExtensions = [spot];

// ---- The panel ---------------------------------------------------------------

// The buttons by motion, with their keys: those of the common debuggers.
export const kControls = [
  { id: "step-in", motion: "step_in", key: "F11" },
  { id: "step-over", motion: "step_over", key: "F10" },
  { id: "step-out", motion: "step_out", key: "Shift+F11" },
  { id: "continue", motion: "continue", key: "F5" },
  { id: "step-back", motion: "step_back", key: "Shift+F10" },
];
export const kStopKey = "Shift+F5";

const keyOf = (e) => `${e.shiftKey ? "Shift+" : ""}${e.key}`;

function spanWords(span) {
  return `line ${span.line}`;
}

// Where a stop is, in words: "line 6 in f, in the loop of line 5".
export function whereWords(frame) {
  if (!frame) return "";
  const loop = frame.loop ? `, in the loop of line ${frame.loop.line}` : "";
  return `${spanWords(frame.statement)} in ${frame.function}${loop}`;
}

export class Debugger {
  // `hooks`: { move(motion), stop(), breakpointsChanged(lines) }
  constructor({ source, output, hooks }) {
    this.source = source;
    this.output = output;
    this.hooks = hooks;
    this.active = false;
    this.frame = 0;
    this.stack = [];
    for (const control of kControls) {
      const button = $(control.id);
      button.title = `${button.textContent} (${control.key})`;
      button.setAttribute("aria-keyshortcuts", control.key);
      button.addEventListener("click", () => hooks.move(control.motion));
    }
    lineNumberKeys(source, () => hooks.breakpointsChanged(breakpointLines(source.state)));
    document.addEventListener("keydown", (e) => this.key(e));
  }

  // The keys act wherever the focus is, while there is something for them
  // to do: F5 reloads the page as ever when no program is debugged.
  key(e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const key = keyOf(e);
    const control = this.active && kControls.find((c) => c.key === key);
    if (key === kStopKey && !$("stop").disabled) this.hooks.stop();
    else if (control) {
      if (!$(control.id).disabled) this.hooks.move(control.motion);
    } else return;
    e.preventDefault();
  }

  // A session began (`active`) or ended; `running` while a motion goes on.
  setState({ active, running = false, history = 0 }) {
    this.active = active;
    $("debug-controls").hidden = !active;
    for (const control of kControls) $(control.id).disabled = !active || running || (control.motion === "step_back" && history === 0);
  }

  // Shows a stop: the statement marked, its line in output.c, the stack and
  // the chosen frame's variables. `sameSource`: the editor still holds the
  // source the session runs, so its places hold.
  show(stop, same) {
    this.stack = stop.stack;
    this.frame = 0;
    this.same = same;
    this.mark();
    this.listStack();
    this.listVariables();
  }

  clear() {
    this.stack = [];
    this.mark();
    this.listStack();
    this.listVariables();
  }

  mark() {
    const { sameSource = false, sameOutput = false } = this.same ?? {};
    const frame = this.stack[this.frame];
    const doc = this.source.state.doc;
    const at = frame && sameSource ? frame.statement : null;
    // A loop's test stands for the whole loop: its first line is marked.
    const from = at && offsetAt(doc, at.line, at.column);
    const range = at && { from, to: Math.min(offsetAt(doc, at.end_line, at.end_column), doc.lineAt(from).to) };
    this.source.dispatch({ effects: [setSpot.of(range), ...(range ? [EditorView.scrollIntoView(range.from, { y: "center" })] : [])] });
    const line = frame && sameOutput && frame.output_line > 0 && frame.output_line <= this.output.state.doc.lines ? frame.output_line : 0;
    const start = line ? this.output.state.doc.line(line).from : 0;
    this.output.dispatch({
      effects: [setSpot.of(line ? { from: start, to: start } : null), ...(line ? [EditorView.scrollIntoView(start, { y: "center" })] : [])],
    });
  }

  listStack() {
    $("debug-panels").hidden = this.stack.length === 0;
    const list = $("call-stack");
    list.replaceChildren(
      ...this.stack.map((frame, i) => {
        const item = document.createElement("li");
        const button = document.createElement("button");
        button.type = "button";
        button.textContent = `${frame.function}, ${spanWords(frame.statement)}`;
        button.setAttribute("aria-current", String(i === this.frame));
        button.addEventListener("click", () => {
          this.frame = i;
          this.mark();
          this.listStack();
          this.listVariables();
        });
        item.append(button);
        return item;
      }),
    );
  }

  listVariables() {
    const frame = this.stack[this.frame];
    $("variables-frame").textContent = frame ? `of ${frame.function}` : "";
    $("variables-list").replaceChildren(
      ...(frame?.variables ?? []).map((v) => {
        const row = document.createElement("li");
        row.textContent = `${v.name} = ${v.unset ? "unset" : v.value}`;
        row.classList.toggle("unset", v.unset);
        row.classList.toggle("changed", v.changed);
        if (v.changed) row.title = "changed by the last step";
        if (v.parameter) row.classList.add("parameter");
        return row;
      }),
    );
  }

  setBreakpoints(lines) {
    this.source.dispatch({ effects: setBreakpointLines.of(lines.filter((l) => l > 0)) });
  }
}
