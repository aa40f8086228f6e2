// A debugging session in the module's memory (web/debug_module.cpp): the
// program translated and stopped at its entry, then driven a slice of
// statements at a time. The run worker (run_worker.js) holds one; node's
// tests drive one directly.
//
// A motion that takes longer than its slice comes back with the reason
// "budget", and the next slice of the same motion goes on with it: a step
// over a long call is still a step over when its slices are done.

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The motions by their numbers in the module, in the order of
// vostrel::Motion.
export const kMotions = ["step_in", "step_over", "step_out", "continue", "step_back", "reverse_continue"];
// The reasons of a stop, in the order of vostrel::StopReason.
export const kReasons = ["entry", "step", "breakpoint", "pause", "budget", "step_limit", "runtime_error", "exited", "stopped"];

// The statements an unattended run may take, the library's figure.
export const stepLimitOf = (instance) => instance._vostrel_debug_step_limit();

function withBytes(instance, text, call) {
  const bytes = encoder.encode(text);
  const at = instance._malloc(Math.max(1, bytes.length));
  instance.HEAPU8.set(bytes, at);
  try {
    return call(at, bytes.length);
  } finally {
    instance._free(at);
  }
}

function readJson(instance, at) {
  return JSON.parse(decoder.decode(instance.HEAPU8.subarray(at, instance.HEAPU8.indexOf(0, at))));
}

export class Session {
  // `options`: { standardC, arguments: [...] }.
  constructor(instance, source, { standardC = false, arguments: args = [] } = {}) {
    this.instance = instance;
    const options = JSON.stringify({ standard_c: Boolean(standardC), arguments: args.map(String) });
    this.handle = withBytes(instance, source, (at, length) =>
      withBytes(instance, options, (optionsAt, optionsLength) => instance._vostrel_debug_start(at, length, optionsAt, optionsLength)),
    );
    // { runnable, status, program, comments, errors, report, located }
    this.translation = readJson(instance, instance._vostrel_debug_translation(this.handle));
    this.motion = null;
  }

  // The lines asked for; answers where each is set (0: no statement follows).
  setBreakpoints(lines) {
    const at = withBytes(this.instance, JSON.stringify(lines), (a, n) => this.instance._vostrel_debug_breakpoints(this.handle, a, n));
    return readJson(this.instance, at);
  }

  setStepLimit(steps) {
    this.instance._vostrel_debug_set_step_limit(this.handle, steps);
  }

  // Starts a motion (a name of kMotions, or "run_to" a line).
  begin(motion, line = 0) {
    this.motion = { motion, line };
  }

  // One slice of the motion begun, at most `budget` statements; answers
  // the stop's reason ("budget" while the motion is not over). The session
  // takes a motion that its budget cut short up again where it was.
  advance(budget) {
    const { motion, line } = this.motion;
    const reason =
      motion === "run_to"
        ? this.instance._vostrel_debug_run_to(this.handle, line, budget)
        : this.instance._vostrel_debug_resume(this.handle, kMotions.indexOf(motion), budget);
    return kReasons[reason];
  }

  current() {
    return readJson(this.instance, this.instance._vostrel_debug_current(this.handle));
  }

  // Ends the run; answers the stop before the end, which still has the
  // stack, and the end.
  stop() {
    const where = this.current();
    const end = readJson(this.instance, this.instance._vostrel_debug_stop(this.handle));
    return { where, end };
  }

  free() {
    this.instance._vostrel_debug_free(this.handle);
    this.handle = 0;
  }
}
