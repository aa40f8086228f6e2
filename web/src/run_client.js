// The page's side of the run worker (run_worker.js): runs by number, each
// start ending the run before it, and the worker's answers for a run that
// is no longer the newest dropped. The worker is started when it is first
// wanted (start()), not with the page.
//
// A worker that does not answer a Stop within its patience (which a slice
// of a few milliseconds never needs) is replaced, and the run ends without
// saying where it was.
const kStopPatienceMs = 3000;

export class RunClient {
  // `on`: { started(message), progress(message), stop(message), breakpoints(message) }
  constructor(on) {
    this.on = on;
    this.run = 0;
    this.worker = null;
    this.ready = null;
  }

  // Resolves with { debugger, stepLimit } once the worker has its module.
  start() {
    if (this.ready) return this.ready;
    this.worker = new Worker("run_worker.js", { type: "module" });
    this.ready = new Promise((resolve, reject) => {
      this.worker.onmessage = ({ data }) => {
        if (data.type === "ready") resolve(data);
        else if (data.type === "failed") reject(new Error(data.error));
        else if (data.run === this.run) {
          if (data.type === "stop") clearTimeout(this.watchdog);
          this.on[data.type]?.(data);
        }
      };
      this.worker.onerror = (event) => reject(new Error(event.message));
    });
    return this.ready;
  }

  // A new run: { source, standardC, arguments, debug, breakpoints, stepLimit }.
  async begin(what) {
    const run = ++this.run;
    await this.start();
    if (run === this.run) this.worker.postMessage({ ...what, type: "start", run });
    return run;
  }

  send(message) {
    this.worker?.postMessage({ ...message, run: this.run });
  }

  stop() {
    if (!this.worker) return;
    this.send({ type: "stop" });
    clearTimeout(this.watchdog);
    const run = this.run;
    this.watchdog = setTimeout(() => {
      if (run !== this.run) return;
      this.worker.terminate();
      this.worker = null;
      this.ready = null;
      this.on.stop?.({ run, stop: { reason: "stopped", stack: [], output: "", error: null }, where: null });
    }, kStopPatienceMs);
  }
}
