// The Web Worker that translates, so that no source, however large or deep,
// holds up typing. The module is compiled and one instance started when the
// worker starts; each request is then a call of the library in it
// (translator.js): the translation, and on demand its trace and its parse
// tree.
//
// The page names its first worker after the address it was opened at
// ("open:" and the hash): that worker translates the source the address
// opens before anything else (before it reads the build's --help, which the
// library's translations do not need), so that the page can show that
// translation while its own script is still setting up the editors. The
// address comes in the name, not in a message: a message to a worker that is
// still starting waits for the page's main thread, which is busy with the
// page's script just then.
import createVostrel from "vostrel-module";
import programs from "vostrel-programs";

import { kOpeningProgram, readAddress } from "./link.js";
import { createTranslator } from "./translator.js";

async function compiledModule() {
  const url = new URL("vostrel.wasm", self.location.href);
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url}: ${response.status}`);
  try {
    return await WebAssembly.compileStreaming(response.clone());
  } catch {
    // A server that does not say application/wasm.
    return WebAssembly.compile(await response.arrayBuffer());
  }
}

const started = compiledModule().then((wasm) => createTranslator({ factory: createVostrel, wasm, supportLater: true }));
const kOpenPrefix = "open:";
const opened = self.name.startsWith(kOpenPrefix)
  ? open(self.name.slice(kOpenPrefix.length)).catch((error) => self.postMessage({ type: "opened", error: String(error?.message ?? error) }))
  : Promise.resolve();
// Ready once the build's options are known; an opening translation asked
// for goes first.
const ready = started.then(async (translator) => {
  await translator.supportRead;
  await opened;
  return translator;
});

ready.then(
  (translator) => self.postMessage({ type: "ready", support: translator.support }),
  (error) => self.postMessage({ type: "failed", error: String(error) }),
);

// The opening translation is posted as { type: "opened", source,
// standardC, reply }; a request is { id, source, options, main, extras:
// { trace, graphs: [...] } }, or { id, explain: CODE } for a diagnostic's
// explanation, answered { type: "result", id, explanation }.
self.onmessage = async ({ data }) => {
  try {
    self.postMessage(await answer(data));
  } catch (error) {
    self.postMessage({ type: "result", id: data.id, error: String(error?.message ?? error) });
  }
};

async function open(hash) {
  const address = readAddress(hash, programs[kOpeningProgram]);
  const translator = await started;
  const { source, standardC } = await address;
  const at = performance.now();
  const main = await translator.translate(source, { standardC });
  delete main.raw;
  self.postMessage({ type: "opened", source, standardC, reply: { type: "result", main, ms: performance.now() - at } });
}

async function answer(data) {
  const translator = await ready;
  const at = performance.now();
  const { id, source, options = {}, extras = {} } = data;
  if (data.explain !== undefined) return { type: "result", id, explanation: translator.explain(data.explain) };
  // A request for the trace or a picture only (main: false) skips the
  // translation the page already shows.
  const main = data.main === false ? null : await translator.translate(source, options);
  const reply = { type: "result", id, main, ms: performance.now() - at };
  if (extras.trace && translator.support.trace)
    reply.trace = await translator.translate(source, { ...options, trace: true });
  reply.graphs = {};
  if (translator.support.graph)
    for (const graph of extras.graphs ?? [])
      reply.graphs[graph] = await translator.translate(source, { ...options, graph });
  // The bytes stay behind unless asked for: the page shows the text.
  if (!data.keepBytes) for (const r of [reply.main, reply.trace, ...Object.values(reply.graphs)]) if (r) delete r.raw;
  return reply;
}
