// The Run tab: Run, Debug and Stop, what the program printed, its exit
// status, and where a stopped or paused run was. Runs happen in a worker of
// their own (run_worker.js through run_client.js), so the page goes on
// translating every edit while a program runs, and Run is never held up by
// a run before it: a new run ends the old one.
//
// Run goes to the end unattended, but for the library's limit of steps;
// Debug stops at the entry and moves with the debugger's buttons
// (debugger.js). A runtime error is marked in the editor like the
// translation's reports, until the next edit.
import { Debugger, breakpointLines, kStopKey, whereWords } from "./debugger.js";
import { RunClient } from "./run_client.js";
import { runReportOf } from "./translator.js";

const $ = (id) => document.getElementById(id);

// What a run's exit status says, besides the program's own statuses.
const kRunStatusMeaning = {
  2: "not run: the translation cannot be compiled as it stands",
  3: "a runtime error",
};

// How a stop reads in the pane's state line.
const kPaused = {
  entry: "paused at the start, at",
  step: "paused at",
  breakpoint: "paused at the breakpoint at",
  pause: "paused at",
};

const count = (n) => Number(n).toLocaleString("en-US");

// `page`: { source, output, edit(), options(), translatedFor(edit),
// showDiagnostics(result), selectTab(name) }
export class RunPanel {
  constructor(page) {
    this.page = page;
    this.run = null; // { edit, debug, translation, source }
    this.client = new RunClient({
      started: (m) => this.started(m),
      progress: (m) => this.progress(m),
      stop: (m) => this.stopped(m),
      breakpoints: (m) => this.debugger.setBreakpoints(m.lines),
    });
    this.debugger = new Debugger({
      source: page.source,
      output: page.output,
      hooks: {
        move: (motion) => this.move(motion),
        stop: () => this.stop(),
        breakpointsChanged: (lines) => {
          if (this.run?.debug) this.client.send({ type: "breakpoints", lines });
        },
      },
    });
    $("run-form").addEventListener("submit", (e) => {
      e.preventDefault();
      this.start({ debug: false });
    });
    $("debug").addEventListener("click", () => this.start({ debug: true }));
    $("stop").addEventListener("click", () => this.stop());
    $("stop").title = `Stop (${kStopKey})`;
    $("stop").setAttribute("aria-keyshortcuts", kStopKey);
    this.debugger.setState({ active: false });
  }

  // The run worker starts when the Run tab is first opened, or a run is
  // first asked for: most visits run nothing, and its module's compilation
  // would compete with the first translation.
  prepare() {
    this.client.start().then(
      ({ stepLimit }) => ($("step-limit").textContent = count(stepLimit)),
      (error) => this.state(`the run worker did not load: ${error.message}`),
    );
  }

  state(text) {
    $("run-state").textContent = text;
  }

  // Runs the source with the arguments in the field; a new run ends the one
  // before, and what that one printed goes.
  async start({ debug }) {
    this.page.selectTab("run");
    this.prepare();
    const args = $("run-args").value.trim().split(/\s+/).filter(Boolean);
    const source = this.page.source.state.doc.toString();
    this.run = { edit: this.page.edit(), debug, translation: null, source, output: null };
    this.state(debug ? "starting the debugger…" : "running…");
    for (const id of ["run-stdout", "run-stderr", "run-status"]) $(id).textContent = "";
    $("run-status").classList.remove("failed");
    $("stop").disabled = false;
    this.debugger.clear();
    this.debugger.setState({ active: debug, running: true });
    await this.client.begin({
      source,
      standardC: this.page.options().standardC,
      arguments: args,
      debug,
      breakpoints: breakpointLines(this.page.source.state),
    });
  }

  move(motion) {
    if (!this.run?.debug) return;
    this.state("running…");
    this.debugger.setState({ active: true, running: true });
    this.client.send({ type: "motion", motion });
  }

  stop() {
    if (!this.run || $("stop").disabled) return;
    this.state("stopping…");
    this.client.stop();
  }

  // The session's translation, and the breakpoints where it set them (a
  // line with no statement moves to the next that has one).
  started({ translation, breakpoints }) {
    this.run.translation = translation;
    this.run.output = translation.program;
    if (this.run.debug) this.debugger.setBreakpoints(breakpoints);
    if (translation.runnable) return;
    this.debugger.setState({ active: false });
    this.finish({ status: 2, stderr: translation.errors, report: translation.report });
    this.state("not run: the translation cannot be compiled as it stands");
  }

  progress({ output, steps }) {
    $("run-stdout").textContent = output;
    this.state(`running… ${count(steps)} steps`);
  }

  stopped({ stop, where }) {
    const run = this.run;
    const translation = run.translation ?? { errors: "" };
    $("run-stdout").textContent = stop.output;
    const paused = kPaused[stop.reason];
    const top = stop.stack[0];
    const sameSource = this.page.source.state.doc.toString() === run.source;
    const sameOutput = sameSource && this.page.output.state.doc.toString() === run.output;
    if (paused && run.debug) {
      this.state(`${paused} ${whereWords(top)}`);
      this.debugger.setState({ active: true, history: stop.history });
      this.debugger.show(stop, { sameSource, sameOutput });
      return;
    }
    // The run is over: say how, and where when it did not end by itself.
    const shown = where ?? stop;
    if (shown.stack.length > 0) this.debugger.show(shown, { sameSource, sameOutput });
    else this.debugger.clear();
    this.debugger.setState({ active: false });
    const place = shown.stack.length > 0 ? ` at ${whereWords(shown.stack[0])}` : "";
    const steps = shown.steps === undefined ? "" : ` after ${count(shown.steps)} steps`;
    if (stop.reason === "exited") {
      this.state(`ran to its end${steps}`);
      this.finish({ status: stop.status, stderr: translation.errors });
    } else if (stop.reason === "runtime_error") {
      this.state(`a runtime error${place}`);
      this.finish({ status: 3, stderr: translation.errors + stop.located, report: stop.error });
    } else if (stop.reason === "step_limit") {
      this.state(`stopped${place}${steps}, the most a run may take: an endless loop is the usual cause`);
      this.finish({ status: 3, stderr: translation.errors + stop.located, report: stop.error });
    } else {
      this.state(`stopped${place}${steps}`);
      this.finish({ status: null, stderr: translation.errors });
    }
  }

  finish({ status, stderr, report = null }) {
    $("stop").disabled = true;
    $("run-stderr").textContent = stderr;
    if (status !== null) {
      const meaning = kRunStatusMeaning[status];
      $("run-status").textContent = `exit status ${status}${meaning ? `: ${meaning}` : ""}`;
      $("run-status").classList.toggle("failed", status !== 0);
    }
    const edit = this.run.edit;
    if (report && edit === this.page.edit()) {
      const result = this.page.translatedFor(edit);
      if (result) this.page.showDiagnostics({ ...result, diagnostics: [...result.diagnostics, runReportOf(JSON.stringify(report))] });
    }
    document.body.dataset.ran = String(edit);
  }
}
