// The playground's costs, as ratios and sizes, on this machine:
//   translation  the sample through the WebAssembly module under node (the
//                library's vostrel::translate in the one instance the page
//                keeps) against the native vostrel process on the same file,
//                side by side in rounds; the ratio is the median of the
//                per-round ratios, so a busy machine slows both sides alike;
//                and the same translation inside the page's worker, in
//                headless Chromium
//   sizes        the .wasm and the page's JavaScript, gzipped (-9)
//   load         headless Chromium: from the start of the page's navigation
//                to its first translation shown (the plain text the page
//                shows before its editors are built counts), with a cold
//                cache and then warm; for the plain address (the opening
//                example) and for a link to the sample; and when the
//                editors are built and show it
//   key to marks headless Chromium on the sample: from a key that changes the
//                source to the frame that shows its marks (the pause that
//                gathers a burst of keys included)
// Needs the web build (cmake --workflow --preset web); no verdict, no
// target: numbers to watch.
//
//   node bench/web.mjs [--rounds N]
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import zlib from "node:zlib";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { loadTranslator, nativeVostrel, webBuild } = await import(path.join(root, "web/test/harness.mjs"));
const { serve } = await import(path.join(root, "web/server.mjs"));
const { chromium } = createRequire(path.join(root, "web/package.json"))("playwright-core");

const { values } = parseArgs({ options: { rounds: { type: "string", default: "41" } } });
const rounds = Number(values.rounds);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

// ---- Translation of the sample ------------------------------------------------

const sample = fs.readFileSync(path.join(root, "samples/fennick.src"));
const translator = await loadTranslator();
const work = fs.mkdtempSync(path.join(os.tmpdir(), "vostrel-bench-"));
fs.writeFileSync(path.join(work, "program.src"), sample);

async function moduleOnce() {
  const start = performance.now();
  const result = await translator.translate(sample);
  const ms = performance.now() - start;
  if (result.status !== 0 || result.output === null) throw new Error("the module did not translate the sample");
  return ms;
}

function nativeOnce() {
  const start = performance.now();
  const run = spawnSync(nativeVostrel, ["program.src"], { cwd: work });
  const ms = performance.now() - start;
  if (run.status !== 0) throw new Error("the native vostrel did not translate the sample");
  return ms;
}

for (let i = 0; i < 5; ++i) {
  await moduleOnce(); // the engine's optimising tier settles in
  nativeOnce();
}
const moduleMs = [];
const nativeMs = [];
const ratios = [];
for (let i = 0; i < rounds; ++i) {
  // Alternate which side goes first.
  let m, n;
  if (i % 2) {
    m = await moduleOnce();
    n = nativeOnce();
  } else {
    n = nativeOnce();
    m = await moduleOnce();
  }
  moduleMs.push(m);
  nativeMs.push(n);
  ratios.push(m / n);
}
fs.rmSync(work, { recursive: true, force: true });

// ---- Sizes ---------------------------------------------------------------------

const page = path.join(webBuild, "page");
const gz = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
const wasm = path.join(page, "vostrel.wasm");
const initialJs = ["main.js", "page.js", "worker.js"].map((f) => path.join(page, f)).filter((f) => fs.existsSync(f));
const chunks = fs.readdirSync(path.join(page, "chunks")).map((f) => path.join(page, "chunks", f));
const sum = (files, size) => files.reduce((total, f) => total + size(f), 0);
const raw = (file) => fs.statSync(file).size;

// ---- Load to first translation -------------------------------------------------

const { server, url } = await serve(page);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
const sampleLink = `${url}#z=${zlib.deflateRawSync(sample).toString("base64url")}`;
// From the navigation to the first translation shown, and to the editors
// showing it (what a page without an early translation shows first).
async function loadOnce(context, address) {
  const tab = await context.newPage();
  await tab.goto(address);
  await tab.waitForFunction(() => window.vostrel?.firstTranslationMs !== undefined && document.body.dataset.shown, null, { timeout: 30000 });
  const ms = await tab.evaluate(() => [window.vostrel.firstTranslationMs, window.vostrel.editorsShownMs ?? window.vostrel.firstTranslationMs]);
  await tab.close();
  return ms;
}
const loads = { plain: { cold: [], warm: [] }, sample: { cold: [], warm: [] } };
for (let i = 0; i < 7; ++i)
  for (const [kind, address] of [["plain", url], ["sample", sampleLink]]) {
    const context = await browser.newContext();
    loads[kind].cold.push(await loadOnce(context, address));
    loads[kind].warm.push(await loadOnce(context, address));
    await context.close();
  }
const loadRow = (what, kind, which) => [what, `cold ${median(loads[kind].cold.map((m) => m[which])).toFixed(0)} ms`, `warm ${median(loads[kind].warm.map((m) => m[which])).toFixed(0)} ms`, ""];

// A blank typed at the end of the sample's first line and taken away again,
// each key waited for until its marks are on the screen.
const keys = [];
const inWorker = [];
{
  const context = await browser.newContext();
  const tab = await context.newPage();
  await tab.goto(sampleLink);
  await tab.waitForFunction(() => window.vostrel && document.body.dataset.edit && document.body.dataset.marked === document.body.dataset.edit, null, { timeout: 30000 });
  for (let i = 0; i < rounds; ++i)
    inWorker.push(await tab.evaluate((text) => window.vostrel.translate(text).then((r) => r.ms), sample.toString()));
  await tab.click("#editor .cm-content");
  await tab.keyboard.press("Control+Home");
  await tab.keyboard.press("End");
  for (let i = 0; i < 30; ++i) {
    await tab.keyboard.press(i % 2 ? "Backspace" : "Space");
    await tab.waitForFunction(() => document.body.dataset.marked === document.body.dataset.edit, null, { timeout: 30000 });
    keys.push(await tab.evaluate(() => window.vostrel.keyToMarksMs));
  }
  await context.close();
}
await browser.close();
server.close();

// ---- Report --------------------------------------------------------------------

const rows = [
  ["sample: module vs native process", `${median(moduleMs).toFixed(2)} ms`, `${median(nativeMs).toFixed(2)} ms`, `${median(ratios).toFixed(2)}x`],
  ["sample: inside the page's worker", `${median(inWorker).toFixed(2)} ms`, "", ""],
  ["vostrel.wasm", kib(raw(wasm)), `gzip ${kib(gz(wasm))}`, ""],
  ["page JS at load (main, page, worker)", kib(sum(initialJs, raw)), `gzip ${kib(sum(initialJs, gz))}`, ""],
  ["page JS on demand (Graphviz, zoom)", kib(sum(chunks, raw)), `gzip ${kib(sum(chunks, gz))}`, ""],
  loadRow("load to first translation", "plain", 0),
  loadRow("  the same, a link to the sample", "sample", 0),
  loadRow("load to the editors showing it", "plain", 1),
  ["key to marks (sample)", `${median(keys).toFixed(0)} ms`, `max ${Math.max(...keys).toFixed(0)} ms`, ""],
];
console.log(`${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}, ${rounds} rounds`);
for (const row of rows) console.log(row[0].padEnd(34) + row.slice(1).map((c) => c.padStart(16)).join(""));
