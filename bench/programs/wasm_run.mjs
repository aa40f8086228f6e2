// The playground's Run against the native one, for bench/run_programs: the
// WebAssembly module's --run through the library (the one instance the page
// keeps, under node) and the native vostrel --run on the same file, one
// after the other in each round. Prints the medians in ms, then the median,
// least and largest of the rounds' ratios (module over native):
//
//   node bench/programs/wasm_run.mjs SOURCE ARGUMENT ROUNDS EXPECTED
//
// Needs the web build (VOSTREL_WEB_BUILD, else build/web); the native program
// is VOSTREL_NATIVE, else the web build's own.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const { loadTranslator, nativeVostrel } = await import(path.join(root, "web/test/harness.mjs"));

const [file, argument, roundsText, expected] = process.argv.slice(2);
const source = fs.readFileSync(file);
const translator = await loadTranslator();
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function moduleOnce() {
  const start = performance.now();
  const result = await translator.translate(source, { run: [argument] });
  const ms = performance.now() - start;
  if (result.status !== 0 || result.stdout.trim() !== expected)
    throw new Error(`the module's --run gave status ${result.status}: ${result.stdout}${result.stderr}`);
  return ms;
}

function nativeOnce() {
  const start = performance.now();
  const run = spawnSync(nativeVostrel, ["--run", path.basename(file), argument], { cwd: path.dirname(file) });
  const ms = performance.now() - start;
  if (run.status !== 0 || String(run.stdout).trim() !== expected)
    throw new Error(`the native --run gave status ${run.status}`);
  return ms;
}

await moduleOnce();
nativeOnce();
const wasm = [], native = [], ratios = [];
for (let r = 0; r < Number(roundsText); ++r) {
  wasm.push(await moduleOnce());
  native.push(nativeOnce());
  ratios.push(wasm.at(-1) / native.at(-1));
}
console.log(median(wasm), median(native), median(ratios), Math.min(...ratios), Math.max(...ratios));
