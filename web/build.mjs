// Builds the playground into one folder of static files: the page, its
// script and worker bundled by esbuild (Graphviz split off, loaded when a
// picture is first wanted), the WebAssembly module of the web build, and
// the sample and the examples compiled into the script.
//
//   node web/build.mjs [--module DIR] [--out DIR]
//
// DIR of --module holds vostrel.mjs, vostrel.wasm and tokens.mjs, the
// language's words written by gen_tokens (default build/web);
// the page goes to --out (default build/web/page).
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

import * as esbuild from "esbuild";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..");
const { values } = parseArgs({
  options: {
    module: { type: "string", default: path.join(root, "build/web") },
    out: { type: "string", default: path.join(root, "build/web/page") },
  },
});
const moduleDir = path.resolve(values.module);
const out = path.resolve(values.out);

// The programs one click away: the sample first, then the examples.
function programs() {
  const list = { "fennick (sample)": fs.readFileSync(path.join(root, "samples/fennick.src"), "utf8") };
  const examples = path.join(root, "examples");
  for (const name of fs.readdirSync(examples).sort())
    if (name.endsWith(".src")) list[name.slice(0, -4)] = fs.readFileSync(path.join(examples, name), "utf8");
  return list;
}

const virtualModules = {
  name: "vostrel",
  setup(build) {
    build.onResolve({ filter: /^vostrel-module$/ }, () => ({ path: path.join(moduleDir, "vostrel.mjs") }));
    build.onResolve({ filter: /^vostrel-programs$/ }, () => ({ path: "programs", namespace: "vostrel" }));
    build.onResolve({ filter: /^vostrel-tokens$/ }, () => ({ path: path.join(moduleDir, "tokens.mjs") }));
    build.onLoad({ filter: /.*/, namespace: "vostrel" }, () => ({
      contents: `export default ${JSON.stringify(programs())};`,
      loader: "js",
      watchFiles: [path.join(root, "samples/fennick.src"), path.join(root, "examples")],
    }));
  },
};

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });
const result = await esbuild.build({
  entryPoints: { main: path.join(here, "src/main.js"), worker: path.join(here, "src/worker.js") },
  outdir: out,
  bundle: true,
  splitting: true,
  format: "esm",
  target: "es2022",
  minify: true,
  legalComments: "none",
  chunkNames: "chunks/[name]-[hash]",
  metafile: true,
  logLevel: "warning",
  plugins: [virtualModules],
});
for (const file of ["index.html", "style.css"]) fs.copyFileSync(path.join(here, "src", file), path.join(out, file));
fs.copyFileSync(path.join(moduleDir, "vostrel.wasm"), path.join(out, "vostrel.wasm"));
fs.writeFileSync(path.join(out, "meta.json"), JSON.stringify(result.metafile));
console.log(`playground written to ${out}`);
