// The Web Worker that runs programs, apart from the one that translates
// (worker.js): a program that runs for minutes never delays a translation,
// and a translation of a megabyte never delays a Stop. It holds one
// debugging session (session.js) at a time and runs it in slices of a few
// milliseconds; between slices it reads the page's messages, so a Stop, a
// breakpoint set meanwhile is heard at once, and a stopped run can still say
// where it was.
//
// Both Run and Debug are sessions: Run goes on to the end with no
// breakpoints and the library's limit of statements; Debug stops at the
// entry and moves as the page asks.
//
// Messages from the page, each with the run's number `run`:
//   { type: "start", source, standardC, arguments, debug, breakpoints }
//   { type: "motion", motion, line }  (motion: a name of kMotions, or "run_to")
//   { type: "breakpoints", lines }
//   { type: "stop" }
// Answers: { type: "ready", stepLimit }, then per run "started" (the
// translation, and the breakpoints as set), "progress" (what the program
// printed so far, while it runs) and "stop" (where it stopped, the Stop as
// the module gives it; `where` for a run ended by Stop: the stop before).
import createVostrel from "vostrel-module";

import { Session, stepLimitOf } from "./session.js";
import { libraryInstance } from "./translator.js";

// A slice takes about this long: short enough that a Stop is heard at once,
// long enough that the pauses between slices cost little.
const kSliceMs = 15;
const kProgressMs = 250;

async function runInstance() {
  const url = new URL("vostrel.wasm", self.location.href);
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url}: ${response.status}`);
  const module = await WebAssembly.compile(await response.arrayBuffer());
  return libraryInstance({ factory: createVostrel, module });
}

// The session of the newest run; `running` while a motion goes on, `asked`
// when a Stop waits for the slice under way.
const state = { session: null, run: 0, running: false, asked: false, budget: 10000 };
const started = runInstance();

started.then(
  (instance) => self.postMessage({ type: "ready", stepLimit: stepLimitOf(instance) }),
  (error) => self.postMessage({ type: "failed", error: String(error?.message ?? error) }),
);

// A turn of the worker's event loop, without setTimeout's clamping.
function nextTurn() {
  const channel = new MessageChannel();
  const turned = new Promise((resolve) => (channel.port1.onmessage = resolve));
  channel.port2.postMessage(null);
  return turned;
}

self.onmessage = async ({ data }) => {
  const instance = await started;
  if (data.type === "start") start(instance, data);
  else if (data.run !== state.run || !state.session) return;
  else if (data.type === "motion") {
    if (!state.running) move(data.motion, data.line);
  }
  else if (data.type === "breakpoints") self.postMessage({ type: "breakpoints", run: data.run, lines: state.session.setBreakpoints(data.lines) });
  else if (data.type === "stop") {
    state.asked = true;
    if (!state.running) end();
  }
};

function start(instance, { run, source, standardC, arguments: args, debug, breakpoints }) {
  state.session?.free();
  // A motion of the run before sees the new number between its slices,
  // and ends there.
  state.run = run;
  state.running = false;
  state.asked = false;
  const session = new Session(instance, source, { standardC, arguments: args });
  state.session = session;
  const lines = debug ? session.setBreakpoints(breakpoints ?? []) : [];
  self.postMessage({ type: "started", run, translation: session.translation, breakpoints: lines });
  if (!session.translation.runnable) return;
  if (debug) {
    self.postMessage({ type: "stop", run, stop: session.current() });
    return;
  }
  session.setStepLimit(stepLimitOf(instance));
  move("continue");
}

// Runs the motion slice by slice until it stops, or the page asks it to.
async function move(motion, line = 0) {
  const { session, run } = state;
  session.begin(motion, line);
  state.running = true;
  let shown = performance.now();
  for (;;) {
    const at = performance.now();
    const reason = session.advance(state.budget);
    const took = performance.now() - at;
    // The next slice's budget aims at kSliceMs from this one's pace.
    if (reason === "budget") state.budget = Math.max(1000, Math.min(1e7, Math.round((state.budget * kSliceMs) / Math.max(took, 0.5))));
    if (reason !== "budget") break;
    if (performance.now() - shown > kProgressMs) {
      shown = performance.now();
      const now = session.current();
      self.postMessage({ type: "progress", run, output: now.output, steps: now.steps });
    }
    await nextTurn();
    if (run !== state.run) return;
    if (state.asked) break;
  }
  state.running = false;
  if (state.asked) end();
  else self.postMessage({ type: "stop", run, stop: session.current() });
}

// Stop ends the run, and says where it was.
function end() {
  const { session, run } = state;
  state.asked = false;
  const { where, end: ended } = session.stop();
  self.postMessage({ type: "stop", run, stop: ended, where });
}
