// The Web Worker that translates, so that no source, however large or deep,
// holds up typing. The module is compiled and one instance started when the
// worker starts; each request is then a call of the library in it
// (translator.js): the translation, and on demand its trace and its parse
// tree.
import createVostrel from "vostrel-module";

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

const ready = compiledModule().then((wasm) => createTranslator({ factory: createVostrel, wasm }));

ready.then(
  (translator) => self.postMessage({ type: "ready", support: translator.support }),
  (error) => self.postMessage({ type: "failed", error: String(error) }),
);

// { id, source, options, main, extras: { trace, graphs: [...] } }
self.onmessage = async ({ data }) => {
  try {
    self.postMessage(await answer(data));
  } catch (error) {
    self.postMessage({ type: "result", id: data.id, error: String(error?.message ?? error) });
  }
};

async function answer(data) {
  const translator = await ready;
  const started = performance.now();
  const { id, source, options = {}, extras = {} } = data;
  // A request for the trace or a picture only (main: false) skips the
  // translation the page already shows.
  const main = data.main === false ? null : await translator.translate(source, options);
  const reply = { type: "result", id, main, ms: performance.now() - started };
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
