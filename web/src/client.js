// The page's side of the worker (worker.js): requests by number, each
// answered once; a worker silent for too long is replaced, so the page never
// waits on it.

// A translation takes milliseconds; a run through window.vostrel.run may
// take longer, but not this long unless it never ends. The page's own runs
// are in a worker of their own (run_client.js), which holds this one up
// never.
export const kWorkerPatienceMs = 10000;

export class Translator {
  // `opening` settles with the translation of what the address opens,
  // { source, standardC, reply }, which the first worker makes first.
  constructor() {
    this.nextId = 1;
    this.calls = new Map(); // id -> { resolve, reject }
    this.opening = new Promise((resolve, reject) => {
      this.opened = resolve;
      this.notOpened = reject;
    });
    this.start();
  }

  start() {
    // The first worker is the one the page started before this script, and
    // asked for the opening translation.
    const early = window.vostrelWorker;
    window.vostrelWorker = null;
    const first = this.nextId === 1 && !this.worker;
    this.worker = early ?? new Worker("worker.js", { type: "module", name: first ? `open:${location.hash}` : "" });
    this.ready = new Promise((resolve, reject) => {
      this.worker.onmessage = ({ data }) => {
        if (data.type === "ready") {
          this.support = data.support;
          resolve(data.support);
        } else if (data.type === "opened") {
          if (data.error) this.notOpened(new Error(data.error));
          else this.opened(data);
        } else if (data.type === "failed") {
          reject(new Error(data.error));
          this.notOpened(new Error(data.error));
        } else this.receive(data);
      };
      this.worker.onerror = (event) => {
        reject(new Error(event.message));
        this.notOpened(new Error(event.message));
      };
      if (early) for (const event of window.vostrelWorkerSaid.splice(0)) this.worker.onmessage(event);
    });
  }

  // The worker held a request past its patience (a program that never
  // ends): it is stopped, and every call to it fails with `stopped` set.
  restart() {
    this.worker.terminate();
    const error = Object.assign(new Error("the translation did not finish"), { stopped: true });
    for (const { reject } of this.calls.values()) reject(error);
    this.calls.clear();
    this.start();
  }

  receive(data) {
    clearTimeout(this.watchdog);
    const call = this.calls.get(data.id);
    if (call) {
      this.calls.delete(data.id);
      if (data.error) call.reject(new Error(data.error));
      else call.resolve(data);
    }
  }

  request(message) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.calls.set(id, { resolve, reject });
      clearTimeout(this.watchdog);
      this.watchdog = setTimeout(() => this.restart(), kWorkerPatienceMs);
      this.worker.postMessage({ ...message, id });
    });
  }
}
