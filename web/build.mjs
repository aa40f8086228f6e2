// Builds the playground into one folder of static files that any static
// host serves as they are: the page, its script and its two workers (one
// translates, one runs programs) bundled by
// esbuild (Graphviz split off, loaded when a picture is first wanted), the
// WebAssembly module of the web build, the examples and the sample compiled
// into the script, the README as text, and a service worker that keeps all
// of these for working offline.
//
//   node web/build.mjs [--module DIR] [--out DIR]
//
// DIR of --module holds vostrel.mjs, vostrel.wasm and tokens.mjs, the
// language's words written by gen_tokens (default build/web);
// the page goes to --out (default build/web/page).
import crypto from "node:crypto";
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

// The programs of the examples menu: the examples, which translate cleanly,
// then one with mistakes to fix, then the sample.
function programs() {
  const list = {};
  const examples = path.join(root, "examples");
  for (const name of fs.readdirSync(examples).sort())
    if (name.endsWith(".src")) list[name.slice(0, -4)] = fs.readFileSync(path.join(examples, name), "utf8");
  list["mistakes (to fix)"] = fs.readFileSync(path.join(here, "examples/mistakes.src"), "utf8");
  list["fennick (sample)"] = fs.readFileSync(path.join(root, "samples/fennick.src"), "utf8");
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
      watchFiles: [path.join(root, "samples/fennick.src"), path.join(root, "examples"), path.join(here, "examples")],
    }));
  },
};

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });
const result = await esbuild.build({
  entryPoints: { main: path.join(here, "src/main.js"), page: path.join(here, "src/page.js"), worker: path.join(here, "src/worker.js"), run_worker: path.join(here, "src/run_worker.js") },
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
fs.copyFileSync(path.join(root, "README.md"), path.join(out, "README.txt"));
fs.writeFileSync(path.join(out, "meta.json"), JSON.stringify(result.metafile));

// The service worker last, with the list of what it keeps and a version
// that changes with any of it.
const files = [];
const walk = (dir) => {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) walk(file);
    else if (entry.name !== "meta.json") files.push(path.relative(out, file).split(path.sep).join("/"));
  }
};
walk(out);
files.sort();
const version = crypto.createHash("sha256");
for (const file of files) version.update(file).update(fs.readFileSync(path.join(out, file)));
await esbuild.build({
  entryPoints: { sw: path.join(here, "src/sw.js") },
  outdir: out,
  bundle: true,
  format: "iife",
  target: "es2022",
  minify: true,
  legalComments: "none",
  logLevel: "warning",
  define: { kVostrelFiles: JSON.stringify(files), kVostrelVersion: JSON.stringify(version.digest("hex").slice(0, 16)) },
});
console.log(`playground written to ${out}`);
