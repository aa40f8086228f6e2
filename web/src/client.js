// The page's side of the worker (worker.js): requests by number, each
// answered once; a worker silent for too long is replaced, so the page never
// waits on it.

// A translation takes milliseconds.
const kWorkerPatienceMs = 10000;

export class Translator {
  constructor() {
    this.nextId = 1;
    this.calls = new Map(); // id -> { resolve, reject }
    this.start();
  }

  start() {
    // The first worker is the one the page started before this script.
    const early = window.vostrelWorker;
    window.vostrelWorker = null;
    this.worker = early ?? new Worker("worker.js", { type: "module" });
    this.ready = new Promise((resolve, reject) => {
      this.worker.onmessage = ({ data }) => {
        if (data.type === "ready") {
          this.support = data.support;
          resolve(data.support);
        } else if (data.type === "failed") reject(new Error(data.error));
        else this.receive(data);
      };
      this.worker.onerror = (event) => reject(new Error(event.message));
      if (early) for (const event of window.vostrelWorkerSaid.splice(0)) this.worker.onmessage(event);
    });
  }

  restart() {
    this.worker.terminate();
    for (const { reject } of this.calls.values()) reject(new Error("the translation did not finish"));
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
