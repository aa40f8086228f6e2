// The playground in Debian's headless Chromium, driven by playwright-core:
// the page a person gets from `web/serve`, used as a person would use it.
//
// VOSTREL_PAGE names the built page (default build/web/page); the test takes
// the README's screenshots into the folder VOSTREL_SCREENSHOTS (default
// build/web): playground.png on a desktop, playground-phone.png on a phone.
// Without /usr/bin/chromium it is skipped.
//
// The page numbers its edits (document.body.dataset.edit) and says which
// edit it shows (dataset.shown), which one the steps come from
// (dataset.traced) and which one the address holds (dataset.linked): the
// tests wait on those states, never on time.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { after, before, describe, test } from "node:test";

import AxeBuilder from "@axe-core/playwright";
import { chromium } from "playwright-core";

import { serve } from "../server.mjs";
import { root, runNative, webBuild } from "./harness.mjs";
import { commandLine } from "../src/translator.js";

const kChromium = process.env.CHROMIUM ?? "/usr/bin/chromium";
const pageDir = process.env.VOSTREL_PAGE ?? path.join(webBuild, "page");
const screenshots = process.env.VOSTREL_SCREENSHOTS ?? webBuild;
// Chromium as root, with no network but loopback: no sandbox, no background
// connections, a fresh profile (playwright makes one per launch).
const kFlags = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

const haveChromium = fs.existsSync(kChromium);
const sample = fs.readFileSync(path.join(root, "samples/fennick.src"), "utf8");
const gcd = fs.readFileSync(path.join(root, "examples/gcd.src"), "utf8");
// The page opens with main in standard C.
const gcdOutput = Buffer.from(runNative(["--standard-c", "program.src"], { "program.src": gcd }).files["output.c"]).toString();
// A misspelt name: a suggestion and a declaration, two notes.
// f calls g on line 11; g's r is set on line 5.
const calls = "main function = f;\nfunction g ( input n )\nbegin\n  var r;\n  r = n * 2;\n  output r;\nend\nfunction f ( input a )\nbegin\n  var x, y;\n  x = g(a);\n  y = x + 1;\n  output y;\nend\n";
// A loop that never ends, on line 6.
const endless = "main function = f;\nfunction f ( input a )\nbegin\n  var c;\n  c = 0;\n  while (c < 1) do begin c = c; end;\n  output c;\nend\n";
const misspelt = "main function = f;\nfunction f ( input count )\nbegin\n  var x;\n  x = cont;\n  output x;\nend\n";

let server;
let url;
let browser;
let page;
let support;

async function openPage(address, viewport = { width: 1400, height: 900 }) {
  const p = await browser.newPage({ viewport, acceptDownloads: true });
  p.on("pageerror", (error) => {
    throw error;
  });
  await p.goto(address);
  await settled(p);
  return p;
}

// The page shows the translation of its newest edit.
async function settled(p = page) {
  await p.waitForFunction(() => document.body.dataset.edit && document.body.dataset.shown === document.body.dataset.edit, null, {
    timeout: 15000,
  });
}

// Opens a program of the examples menu (which replaces the source at once,
// a new edit) and waits until its translation is shown.
async function openExample(name) {
  await page.selectOption("#examples", name);
  await settled();
}

// Replaces the whole source as a paste would, and waits for its translation.
async function replaceSource(text) {
  await page.click("#editor .cm-content");
  await page.keyboard.press("Control+A");
  await page.keyboard.insertText(text);
  await settled();
}

async function typeAt(line, column, text) {
  // From the start of the source, by arrow keys.
  await page.click("#editor .cm-content");
  await page.keyboard.press("Control+Home");
  // Straight down from the first column stays in the first column.
  for (let i = 1; i < line; ++i) await page.keyboard.press("ArrowDown");
  for (let i = 1; i < column; ++i) await page.keyboard.press("ArrowRight");
  await page.keyboard.type(text);
}

// The editor's marks: the text under each, its line and its column.
function marks(severity) {
  return page.evaluate((kind) => {
    const lines = [...document.querySelectorAll("#editor .cm-line")];
    return [...document.querySelectorAll(`#editor .cm-lintRange-${kind}`)].map((mark) => {
      const line = mark.closest(".cm-line");
      const before = document.createRange();
      before.setStart(line, 0);
      before.setEndBefore(mark);
      return { text: mark.textContent, line: lines.indexOf(line) + 1, column: before.toString().length + 1 };
    });
  }, severity);
}

async function waitForShown(predicate, arg) {
  await page.waitForFunction(predicate, arg, { timeout: 15000 });
}

describe("the playground in Chromium", { skip: haveChromium ? false : `no ${kChromium}` }, () => {
  before(async () => {
    ({ server, url } = await serve(pageDir));
    browser = await chromium.launch({ executablePath: kChromium, args: kFlags });
    page = await openPage(url);
    support = await page.evaluate(() => window.vostrel.support);
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  test("the page opens on gcd with --standard-c on, which translates cleanly, and shows the command line's output.c", async () => {
    assert.equal(await page.evaluate(() => window.vostrel.source), gcd);
    assert.equal(await page.isChecked("#standard-c"), true);
    const shown = await page.$$eval("#output .cm-line", (lines) => lines.map((l) => l.textContent).join("\n"));
    assert.equal(shown, gcdOutput);
    assert.equal(await page.textContent("#exit-status"), "exit status 0");
    assert.equal(await page.textContent("#diagnostics"), "none");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    assert.equal(download.suggestedFilename(), "output.c");
    assert.equal(fs.readFileSync(await download.path(), "utf8"), gcdOutput);
  });

  test("the opening translation shows before the page's script has built the editors, and is not made again", async () => {
    const p = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await p.route(/\/main\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    await p.goto(url, { waitUntil: "commit" });
    await p.waitForFunction(() => document.querySelector("#output pre.opening") !== null, null, { timeout: 15000 });
    assert.equal(await p.textContent("#output pre.opening"), gcdOutput);
    assert.equal(await p.textContent("#editor pre.opening"), gcd);
    assert.equal(await p.textContent("#exit-status"), "exit status 0");
    assert.equal(await p.evaluate(() => typeof window.vostrel), "undefined");
    release();
    await settled(p);
    assert.equal(await p.locator("pre.opening").count(), 0);
    assert.equal(await p.evaluate(() => window.vostrel.source), gcd);
    assert.equal(await p.evaluate(() => document.body.dataset.translations), "1");
    await p.close();
  });

  test("the examples menu has one with mistakes to fix, each marked", async (t) => {
    if (!support.locations) return t.skip("this build has no --locations");
    await openExample("mistakes (to fix)");
    const warnings = await page.locator("#diagnostics li.warning").count();
    assert.ok(warnings >= 4, `${warnings} warnings`);
    assert.equal(await page.locator("#editor .cm-lintRange-warning").count() > 0, true);
    assert.match(await page.textContent("#announce"), /^0 errors, \d+ warnings; first at line \d+: /);
  });

  test("window.vostrel.translate gives the command line's bytes and status, and the diagnostics with their kinds, every note and the explanation of each code", async () => {
    const result = await page.evaluate(() => window.vostrel.translate("main function = f; whiel", { standardC: true }));
    assert.equal(result.status, support.locations ? 1 : 0);
    assert.match(result.stdout, /^\/\*parse error\n\t\t\*\/$/);
    assert.match(result.output, /int main\(int argc, char \*argv\[\]\)/);
    assert.ok(result.raw.output instanceof Uint8Array);
    const [error] = result.diagnostics;
    assert.deepEqual([error.kind, error.severity, error.line, error.column], ["syntax-error", "error", 1, 20]);

    // The list gives every note, not the first alone.
    const { diagnostics } = await page.evaluate((text) => window.vostrel.translate(text), misspelt);
    const wrong = diagnostics.find((d) => d.kind === "undeclared-in-expression");
    assert.deepEqual([wrong.line, wrong.column, wrong.endColumn, wrong.notes.length], [5, 7, 11, 2]);
    await replaceSource(misspelt);
    const entry = page.locator("#diagnostics li", { hasText: "Undeclared ID used in expression: 'cont'" });
    assert.deepEqual(await entry.locator(".note").allTextContents(), wrong.notes.map((n) => `note: ${n.message}`));

    // Its code opens the explanation `vostrel --explain` prints, which stays
    // open while the entry is listed, through an edit, until closed.
    const explained = Buffer.from(runNative(["--explain", "V0302"]).stdout).toString();
    const explain = entry.locator("button.explain");
    assert.equal(await explain.textContent(), "V0302");
    await explain.click();
    const shown = entry.locator(".explanation");
    await shown.filter({ hasText: "V0302 (undeclared-in-expression)" }).waitFor();
    assert.equal(await shown.textContent(), explained);
    assert.equal(await page.evaluate(() => window.vostrel.explain("V0302")), explained);
    await replaceSource(`${misspelt}\n`);
    await shown.filter({ hasText: "V0302 (undeclared-in-expression)" }).waitFor();
    assert.equal(await shown.textContent(), explained);
    await explain.click();
    assert.equal(await shown.isVisible(), false);
  });

  test("an undeclared name gets a mark at its place and a list entry that moves the cursor", async (t) => {
    if (!support.locations) return t.skip("this build has no --locations");
    await openExample("fennick (sample)");
    // Line 7 of the sample is "  z = 2;" in f: a new statement before it.
    await typeAt(7, 3, "x = zz;\n"); // Enter keeps the indentation
    await waitForShown(() => [...document.querySelectorAll("#editor .cm-lintRange-warning")].some((m) => m.textContent === "zz"));
    assert.equal(await page.evaluate(() => window.vostrel.source.split("\n")[6]), "  x = zz;");
    assert.deepEqual(
      (await marks("warning")).filter((m) => m.line > 1),
      // The sample's y is read before it is set (-Wuninitialized).
      [
        { text: "zz", line: 7, column: 7 },
        { text: "y", line: 9, column: 11 },
      ],
    );
    const entry = page.locator("#diagnostics li", { hasText: "Undeclared ID used in expression: 'zz'" });
    assert.equal(await entry.count(), 1);
    assert.equal(await entry.getAttribute("data-line"), "7");
    assert.equal(await entry.getAttribute("data-column"), "7");
    assert.match(await entry.textContent(), /note: 'zz' declared as a variable of 'f'/);
    // The cursor goes elsewhere, then the entry brings it to the name.
    await page.locator(".cm-content .cm-line").nth(0).click();
    await entry.locator("button:not(.explain)").click();
    assert.equal(await page.evaluate(() => window.getSelection().toString()), "zz");
    assert.equal(await page.textContent("#editor .cm-activeLine"), "  x = zz;");
    // The message and its note on hover.
    await page.hover("#editor .cm-line:nth-child(7) .cm-lintRange-warning");
    const tooltip = page.locator(".cm-tooltip-lint");
    await tooltip.waitFor();
    assert.match(await tooltip.textContent(), /Undeclared ID used in expression: 'zz'.*note: 'zz' declared as a variable of 'f'/s);
  });

  test("a parse error is marked, and the exit status is 1", async (t) => {
    if (!support.locations) return t.skip("this build has no --locations");
    // "whiel" is a name, so the parse stops at the "z" after it; the error
    // names the misspelled keyword, at its place.
    await typeAt(8, 3, "whiel ");
    await waitForShown(() => document.querySelector("#editor .cm-lintRange-error") !== null);
    assert.equal(await page.evaluate(() => window.vostrel.source.split("\n")[7]), "  whiel z = 2;");
    assert.deepEqual(await marks("error"), [{ text: "whiel", line: 8, column: 3 }]);
    await waitForShown(() => document.querySelector("#exit-status").textContent === "exit status 1");
    assert.equal(await page.locator("#diagnostics li.error").count(), 1);
  });

  test("the --standard-c switch chooses between main in standard C and the traditional main", async () => {
    await page.uncheck("#standard-c");
    await waitForShown(() => !window.vostrel.shown.args.includes("--standard-c"));
    assert.match(await page.evaluate(() => window.vostrel.shown.output), /^main\(argc, argv \)$/m);
    await page.check("#standard-c");
    await waitForShown(() => window.vostrel.shown.args.includes("--standard-c"));
    const output = await page.evaluate(() => window.vostrel.shown.output);
    assert.match(output, /^int main\(int argc, char \*argv\[\]\)$/m);
    assert.match(await page.textContent("#output .cm-content"), /int main\(int argc, char \*argv\[\]\)/);
  });

  test("Run runs the program with its arguments as vostrel --run does; a runtime error is marked at its place", async (t) => {
    await openExample("gcd");
    await page.click("[data-tab=run]");
    await page.fill("#run-args", "48 18");
    await page.click("#run");
    await page.waitForFunction(() => document.body.dataset.ran === document.body.dataset.edit);
    const native = runNative(commandLine({ standardC: true, run: ["48", "18"] }, support), { "program.src": gcd });
    assert.equal(await page.textContent("#run-stdout"), Buffer.from(native.stdout).toString());
    assert.equal(Buffer.from(native.stdout).toString(), "6\n");
    assert.equal(await page.textContent("#run-status"), "exit status 0");

    // The API gives the same bytes.
    const unset = "main function = f;\nfunction f ( input a )\nbegin\n  var x, y;\n  y = x + a;\n  output y;\nend\n";
    const api = await page.evaluate((text) => window.vostrel.run(text, ["1"]), unset);
    const nativeUnset = runNative(commandLine({ run: ["1"] }, support), { "program.src": unset });
    assert.equal(api.stdout, Buffer.from(nativeUnset.stdout).toString());
    assert.equal(api.stderr, Buffer.from(nativeUnset.stderr).toString());
    assert.equal(api.status, 3);
    assert.equal(nativeUnset.status, 3);

    // Ctrl+Enter in the editor runs it, and the read is marked.
    if (!support.locations) return t.skip("this build has no --locations");
    await page.fill("#run-args", "1");
    await replaceSource(unset);
    await page.keyboard.press("Control+Enter");
    await page.waitForFunction(() => document.body.dataset.ran === document.body.dataset.edit);
    assert.match(await page.textContent("#run-status"), /^exit status 3: a runtime error/);
    assert.deepEqual(await marks("error"), [{ text: "x", line: 5, column: 7 }]);
    const entry = page.locator("#diagnostics li", { hasText: "variable 'x' is read before any assignment sets it" });
    assert.equal(await entry.count(), 1);

    // A program that never stops is stopped by the limit of a run no one
    // watches, the guide's figure, and says where it was.
    assert.notEqual(await page.textContent("#run-status"), "");
    await replaceSource(endless);
    await page.fill("#run-args", "5");
    await page.click("#run");
    await page.waitForFunction(() => /^stopped/.test(document.querySelector("#run-state").textContent), null, { timeout: 60000 });
    const guide = fs.readFileSync(path.join(root, "doc/playground.md"), "utf8");
    const limit = /stopped after ([\d,]+)\s+steps/.exec(guide)[1];
    assert.equal(await page.textContent("#step-limit"), limit);
    assert.equal(
      await page.textContent("#run-state"),
      `stopped at line 6 in f, in the loop of line 6 after ${limit} steps, the most a run may take: an endless loop is the usual cause`,
    );
    assert.match(await page.textContent("#run-status"), /^exit status 3/);
    assert.deepEqual(await page.$$eval("#call-stack li", (l) => l.map((e) => e.textContent)), ["f, line 6"]);

    // Continued in the debugger, it runs with no limit in a worker of its
    // own: the page goes on translating each edit, Run is not held up, and
    // Stop ends it and says where it was.
    await page.click("#debug");
    await page.waitForFunction(() => /^paused at the start/.test(document.querySelector("#run-state").textContent));
    await page.click("#continue");
    await page.waitForFunction(() => /^running… [\d,]+ steps$/.test(document.querySelector("#run-state").textContent));
    assert.equal(await page.isEnabled("#run"), true);
    await typeAt(8, 4, " ");
    await settled();
    assert.match(await page.textContent("#run-state"), /^running…/);
    await page.keyboard.press("Shift+F5");
    await page.waitForFunction(() => /^stopped/.test(document.querySelector("#run-state").textContent));
    assert.match(await page.textContent("#run-state"), /^stopped at line 6 in f, in the loop of line 6 after [\d,]+ steps$/);
    assert.deepEqual(await page.$$eval("#call-stack li", (l) => l.map((e) => e.textContent)), ["f, line 6"]);
    assert.equal(await page.isDisabled("#stop"), true);
    await page.click("[data-tab=output]");
  });

  test("Debug steps through the program: into a call, out of it, back, over it, to breakpoints set by click and by Enter", async () => {
    await replaceSource(calls);
    await page.click("[data-tab=run]");
    await page.fill("#run-args", "5");
    const run = page.locator("#tab-run");
    const button = (name) => run.getByRole("button", { name, exact: true });
    const paused = async (text) => {
      await page.waitForFunction((t) => document.querySelector("#run-state").textContent === t, text);
    };
    const variables = () => page.getByRole("region", { name: "Variables" }).locator("li").allTextContents();
    const stack = () => page.$$eval("#call-stack li", (l) => l.map((e) => e.textContent));
    const current = () => page.textContent("#editor .cm-debug-line");
    for (const name of ["Step", "Step over", "Step out", "Continue", "Step back"]) assert.equal(await button(name).isVisible(), false, name);
    await button("Debug").click();
    await paused("paused at the start, at line 11 in f");
    assert.equal(await current(), "  x = g(a);");
    assert.match(await page.textContent("#output .cm-debug-line"), /x = g\(a\);/);
    assert.deepEqual(await variables(), ["a = 5", "x = unset", "y = unset"]);
    assert.equal(await button("Step back").isDisabled(), true);
    for (const [name, key] of [["Step", "F11"], ["Step over", "F10"], ["Step out", "Shift+F11"], ["Continue", "F5"], ["Step back", "Shift+F10"]])
      assert.equal(await button(name).getAttribute("title"), `${name} (${key})`);
    assert.equal(await button("Stop").getAttribute("title"), "Stop (Shift+F5)");

    await button("Step").click();
    await paused("paused at line 5 in g");
    assert.deepEqual(await stack(), ["g, line 5", "f, line 11"]);
    assert.deepEqual(await variables(), ["n = 5", "r = unset"]);
    await page.keyboard.press("Shift+F11");
    await paused("paused at line 12 in f");
    assert.deepEqual(await variables(), ["a = 5", "x = 10", "y = unset"]);
    assert.deepEqual(await page.$$eval("#variables-list li.changed", (l) => l.map((e) => e.textContent)), ["x = 10"]);
    assert.equal(await current(), "  y = x + 1;");
    // Back a step at a time: g's return, its statement, the call.
    await button("Step back").click();
    await paused("paused at line 6 in g");
    await page.keyboard.press("Shift+F10");
    await paused("paused at line 5 in g");
    await page.keyboard.press("Shift+F10");
    await paused("paused at the start, at line 11 in f");
    assert.equal(await button("Step back").isDisabled(), true);
    await page.keyboard.press("F10");
    await paused("paused at line 12 in f");
    assert.deepEqual(await stack(), ["f, line 12"]);

    // A breakpoint by a click on a line number, one by Enter on another.
    await page.click('#editor .cm-breakpoint-toggle[data-line="13"]');
    await page.click("#editor .cm-line >> nth=4");
    const five = page.locator('#editor .cm-breakpoint-toggle[data-line="5"]');
    assert.equal(await five.getAttribute("tabindex"), "0");
    await five.focus();
    await page.keyboard.press("Enter");
    assert.deepEqual(await page.$$eval("#editor .cm-breakpoint", (l) => l.map((e) => e.textContent)), ["5", "13"]);
    assert.equal(await five.getAttribute("aria-pressed"), "true");
    await button("Continue").click();
    await paused("paused at the breakpoint at line 13 in f");
    // A new session starts with the breakpoints of the source.
    await button("Debug").click();
    await paused("paused at the start, at line 11 in f");
    await button("Continue").click();
    await paused("paused at the breakpoint at line 5 in g");
    await page.keyboard.press("F5");
    await paused("paused at the breakpoint at line 13 in f");
    assert.deepEqual(await variables(), ["a = 5", "x = 10", "y = 11"]);
    await page.keyboard.press("F5");
    await page.waitForFunction(() => /^ran to its end/.test(document.querySelector("#run-state").textContent));
    assert.match(await page.textContent("#run-stdout"), /11\n$/);
    assert.equal(await page.textContent("#run-status"), "exit status 0");
    assert.equal(await button("Step").isVisible(), false);
    assert.equal(await page.locator("#editor .cm-debug-line").count(), 0);
    // Breakpoints stay with the source; a click takes one away.
    await page.click('#editor .cm-breakpoint-toggle[data-line="13"]');
    await page.click('#editor .cm-breakpoint-toggle[data-line="5"]');
    assert.equal(await page.locator("#editor .cm-breakpoint").count(), 0);
    await page.click("[data-tab=output]");
  });

  test("the link holds the source, and a reload keeps it", async () => {
    const source = await page.evaluate(() => window.vostrel.source);
    // The address follows the edits a moment later.
    await page.waitForFunction(() => document.body.dataset.linked === document.body.dataset.edit);
    const link = page.url();
    assert.match(link, /#z=/);
    const other = await openPage(link);
    assert.equal(await other.evaluate(() => window.vostrel.source), source);
    await other.close();
    await page.reload();
    await settled();
    assert.equal(await page.evaluate(() => window.vostrel.source), source);
  });

  test("the trace pane steps with the buttons and the arrows, showing the stack, the lookahead and the action", async (t) => {
    if (!support.trace) return t.skip("this build has no --trace");
    // The sample again (the tests before broke it), parsed to its end.
    await openExample("fennick (sample)");
    await page.click("[data-tab=trace]");
    await page.waitForFunction(() => document.body.dataset.traced === document.body.dataset.edit);
    const position = () => page.textContent("#trace-position");
    assert.match(await position(), /^step 1 of \d{3,}$/);
    const total = Number((await position()).split(" of ")[1]);
    assert.ok(total > 300, `${total} steps`);
    const shows = (text) => waitForShown((t) => document.querySelector("#trace-position").textContent === t, text);
    const forward = page.locator("#tab-trace [data-step=forward]");
    await forward.click();
    await forward.click();
    await shows(`step 3 of ${total}`);
    await page.click("#tab-trace [data-step=back]");
    await shows(`step 2 of ${total}`);
    assert.match(await page.textContent("#trace-depth"), /^stack depth \d+$/);
    // Step 2 shifted "main": the stack is the bottom and KW_MAIN in state 1.
    assert.equal(await page.textContent("#parse-action"), "shift KW_MAIN 'main' and go to state 1");
    assert.deepEqual(await page.$$eval("#parse-stack li", (l) => l.map((e) => e.textContent)), ["0⊥", "1KW_MAIN"]);
    assert.equal(await page.textContent("#parse-stack li.top .state"), "1");
    assert.match(await page.textContent("#parse-rest"), /^function = start;/);
    // The arrows step too; step 3 reads the next token.
    await page.focus("#parse-state");
    await page.keyboard.press("ArrowRight");
    await shows(`step 3 of ${total}`);
    assert.equal(await page.textContent("#parse-lookahead"), "KW_FUNCTION 'function'");
    assert.equal(await page.textContent(".cm-trace-token"), "function");
    await page.keyboard.press("ArrowLeft");
    await shows(`step 2 of ${total}`);
    assert.equal(await page.textContent(".cm-trace-token"), "main");
    // A reduction names its production and the state it goes to.
    const reduction = await page.evaluate(() => [...document.querySelectorAll("#trace-list li")].findIndex((li) => li.textContent.startsWith("reduce rule 1:")));
    await page.locator("#trace-list li").nth(reduction).click();
    assert.match(await page.textContent("#parse-action"), /^reduce by rule 1: set_main → ε, then go to state \d+$/);
    // Another tab and back: the same edit keeps its step.
    const here = await position();
    await page.click("[data-tab=output]");
    await page.click("[data-tab=trace]");
    assert.equal(await position(), here);
    await page.click("#tab-trace [data-step=last]");
    assert.equal(await position(), `step ${total} of ${total}`);
    // The parse ends in "accept"; the header's warning comes after it.
    const accept = page.locator("#trace-list li", { hasText: /^accept$/ });
    assert.equal(await accept.count(), 1);
    await accept.click();
    assert.equal(await page.textContent("#parse-action"), "accept: the source is a program");
    assert.deepEqual(await page.$$eval("#parse-stack li", (l) => l.map((e) => e.textContent)), ["0⊥", "2program", "4$end"]);
  });

  test("the pictures zoom, pan and fit; the tree grows with the steps; the automaton marks the trace's state", async (t) => {
    if (!support.graph || !support.trace) return t.skip("this build has no --graph or no --trace");
    await page.click("[data-tab=pictures]");
    await page.waitForSelector("#graph svg[data-graph=tree]", { timeout: 30000 });
    assert.ok((await page.locator("#graph svg g.node").count()) > 50);
    const transform = () => page.getAttribute("#graph svg .zoom-layer", "transform");
    // The root in view: its box inside the pane's.
    const rootInView = () =>
      page.evaluate(() => {
        const pane = document.querySelector("#graph").getBoundingClientRect();
        const root = [...document.querySelectorAll("#graph g.node")].find((g) => g.querySelector("title").textContent === "n0");
        const r = root.getBoundingClientRect();
        return r.left >= pane.left && r.right <= pane.right && r.top >= pane.top && r.bottom <= pane.bottom;
      });
    assert.ok(await rootInView(), "the tree opens with its root in view");
    // At a scale its labels can be read at: the sample's tree is wider than
    // the pane, which a whole fit made too small to read.
    const rootLabelHeight = () => page.evaluate(() => [...document.querySelectorAll("#graph g.node")].find((g) => g.querySelector("title").textContent === "n0").querySelector("text").getBoundingClientRect().height);
    assert.ok((await rootLabelHeight()) >= 10, `the root's label is ${await rootLabelHeight()} pixels high`);
    const fitted = await transform();
    await page.click("#zoom-in");
    await page.click("#zoom-in");
    const zoomed = await transform();
    assert.notEqual(zoomed, fitted);
    // The wheel zooms, a drag pans.
    const pane = await page.locator("#graph").boundingBox();
    await page.mouse.move(pane.x + pane.width / 2, pane.y + pane.height / 2);
    await page.mouse.wheel(0, -300);
    await page.waitForFunction((z) => document.querySelector("#graph .zoom-layer").getAttribute("transform") !== z, zoomed);
    const wheeled = await transform();
    await page.mouse.down();
    await page.mouse.move(pane.x + pane.width / 2 + 200, pane.y + pane.height / 2 + 300, { steps: 5 });
    await page.mouse.up();
    const translation = (t) => /translate\(([-\d.e]+),([-\d.e]+)\)/.exec(t).slice(1).map(Number);
    const [x0, y0] = translation(wheeled);
    const [x1, y1] = translation(await transform());
    assert.ok(Math.abs(x1 - x0 - 200) < 1 && Math.abs(y1 - y0 - 300) < 1, `dragged by ${x1 - x0}, ${y1 - y0}`);
    await page.click("#zoom-fit");
    assert.ok(await rootInView(), "fit brings the root into view");
    // Stepping grows the tree: at the first shift only "main" is built.
    await page.focus("#graph");
    await page.keyboard.press("Home");
    await page.waitForFunction(() => document.querySelector("#graph g.node.unborn") !== null);
    const born = await page.$$eval("#graph g.node:not(.unborn) text", (t) => t.map((e) => e.textContent));
    assert.deepEqual(born, []);
    await page.click("#tab-pictures [data-step=forward]");
    await page.waitForFunction(() => document.querySelectorAll("#graph g.node:not(.unborn)").length === 1);
    assert.equal(await page.textContent("#graph g.node:not(.unborn) text"), "main");
    // The automaton around the trace's state, and the whole automaton with
    // that state marked.
    await page.selectOption("#graph-kind", "near");
    await page.waitForSelector("#graph svg[data-graph=near] g.node.current", { timeout: 30000 });
    assert.equal(await page.textContent("#graph g.node.current title"), "s1");
    await page.selectOption("#graph-kind", "parser");
    await page.waitForSelector("#graph svg[data-graph=parser]", { timeout: 30000 });
    await page.focus("#graph");
    await page.keyboard.press("ArrowRight"); // reads "function"
    await page.keyboard.press("ArrowRight"); // shifts it
    await page.waitForFunction(() => document.querySelector("#graph g.node.current title")?.textContent === "s3");
    await page.selectOption("#graph-kind", "tree");
  });

  test("a megabyte of blanks or 9980 '(' never holds up typing, the trace or the pictures open", async () => {
    const link = (text) => `${url}#z=${zlib.deflateRawSync(Buffer.from(text)).toString("base64url")}`;
    const sources = [
      [" ".repeat(1 << 20), "trace"],
      [`main function = f; function f ( input a ) begin var x; x = ${"(".repeat(9980)}`, "trace"],
      [`main function = f; function f ( input a ) begin var x; x = ${"(".repeat(9980)}`, "pictures"],
    ];
    for (const [text, tab] of sources) {
      const p = await openPage(link(text));
      await p.click(`[data-tab=${tab}]`);
      // The page's longest task in its main thread's own time, from
      // Chromium's trace: a loaded machine stretches every task's wall time,
      // not the work the page does at once.
      await browser.startTracing(p, { categories: ["toplevel"] });
      await p.click("#editor .cm-content");
      await p.keyboard.press("Control+End");
      await p.keyboard.type("typed while it translates", { delay: 10 });
      await p.waitForFunction(() => window.vostrel.source.endsWith("typed while it translates"));
      await settled(p);
      if (tab === "trace" && support.trace) await p.waitForFunction(() => document.body.dataset.traced === document.body.dataset.edit);
      const { traceEvents } = JSON.parse((await browser.stopTracing()).toString());
      // The renderers' main threads by name, or, where the trace has no names,
      // as the threads whose id is their process's.
      const named = traceEvents.filter((e) => e.name === "thread_name" && e.args.name === "CrRendererMain");
      const main = new Set(named.map((e) => `${e.pid}:${e.tid}`));
      if (main.size === 0) for (const e of traceEvents) if (e.pid === e.tid) main.add(`${e.pid}:${e.tid}`);
      // A task cut by the start or the end of the trace comes without its time.
      const tasks = traceEvents.filter((e) => e.name === "ThreadControllerImpl::RunTask" && main.has(`${e.pid}:${e.tid}`) && e.tdur !== undefined);
      assert.ok(tasks.length > 0, "the trace has the main thread's tasks and their times");
      const longest = Math.max(...tasks.map((e) => e.tdur / 1000));
      assert.ok(longest < 1000, `the page was busy for ${longest} ms at once`);
      await p.close();
    }
  });

  test("on a phone the panes stack: no sideways scrolling, every tab in view", async () => {
    const phone = await openPage(url, { width: 390, height: 844 });
    assert.ok(await phone.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), "no horizontal scroll");
    const boxes = await phone.$$eval("[role=tab]", (tabs) => tabs.map((t) => t.getBoundingClientRect().toJSON()));
    assert.equal(boxes.length, 5);
    for (const b of boxes) assert.ok(b.left >= 0 && b.right <= 390 && b.width > 30, JSON.stringify(b));
    // Editor, then its diagnostics, then the views.
    const top = (selector) => phone.$eval(selector, (e) => e.getBoundingClientRect().top);
    assert.ok((await top("#editor")) < (await top("#diagnostics")));
    assert.ok((await top("#diagnostics")) < (await top("#views")));
    for (const tab of ["run", "trace", "pictures", "language"]) {
      await phone.click(`[data-tab=${tab}]`);
      assert.ok(await phone.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), `no horizontal scroll with ${tab}`);
    }
    // The debugger's buttons, stack and variables too.
    await phone.click("[data-tab=run]");
    await phone.click("#debug");
    await phone.waitForFunction(() => /^paused/.test(document.querySelector("#run-state").textContent));
    assert.ok(await phone.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), "no horizontal scroll while debugging");
    await phone.click("#stop");
    await phone.click("[data-tab=output]");
    // The tabs' clicks scrolled the page down to them; the picture is of its top.
    await phone.evaluate(() => window.scrollTo(0, 0));
    fs.mkdirSync(screenshots, { recursive: true });
    await phone.screenshot({ path: path.join(screenshots, "playground-phone.png") });
    await phone.close();
  });

  test("no serious or critical accessibility violation in either colour scheme", async () => {
    // axe wants a page of a context of its own.
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const p = await context.newPage();
    await p.goto(url);
    await settled(p);
    // Each tab once, so each has its content (the steps, the tree), then
    // every panel shown at once for one analysis per scheme.
    for (const tab of ["run", "trace", "pictures", "language", "output"]) await p.click(`[data-tab=${tab}]`);
    // The debugger with its buttons, stack and variables shown, and a
    // breakpoint set.
    await p.click("[data-tab=run]");
    await p.click("#debug");
    await p.waitForFunction(() => /^paused/.test(document.querySelector("#run-state").textContent));
    await p.click('#editor .cm-breakpoint-toggle[data-line="9"]');
    await p.click("[data-tab=output]");
    if (support.trace) await p.waitForFunction(() => document.body.dataset.traced === document.body.dataset.edit);
    if (support.graph) await p.waitForSelector("#graph svg[data-graph=tree]", { state: "attached", timeout: 30000 });
    await p.evaluate(() => {
      for (const panel of document.querySelectorAll("[role=tabpanel]")) panel.hidden = false;
    });
    for (const colorScheme of ["light", "dark"]) {
      await p.emulateMedia({ colorScheme });
      const { violations } = await new AxeBuilder({ page: p }).analyze();
      const grave = violations.filter((v) => v.impact === "serious" || v.impact === "critical");
      assert.deepEqual(
        grave.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`),
        [],
        colorScheme,
      );
    }
    // Focus shows: the tabs are reached with the keyboard and outlined.
    await p.click("[data-tab=output]");
    await p.focus("[data-tab=output]");
    await p.keyboard.press("ArrowRight");
    assert.equal(await p.evaluate(() => document.activeElement.dataset.tab), "run");
    assert.notEqual(await p.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), "none");
    await context.close();
  });

  test("once loaded, the page opens and translates without the network", async () => {
    const context = await browser.newContext();
    const p = await context.newPage();
    await p.goto(url);
    await settled(p);
    await p.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    await p.reload();
    await settled(p);
    assert.equal(await p.textContent("#exit-status"), "exit status 0");
    const result = await p.evaluate(() => window.vostrel.translate("main function = f; whiel"));
    assert.match(result.stdout, /parse error/);
    assert.match(await p.evaluate(() => window.vostrel.explain("V0101")), /^V0101 \(syntax-error\)\n/);
    await context.close();
  });

  test("the README's screenshots", async () => {
    await page.goto(url);
    await settled();
    await openExample("fennick (sample)");
    await typeAt(7, 3, "x = zz;\n"); // Enter keeps the indentation
    await waitForShown(() => [...document.querySelectorAll("#diagnostics li")].some((li) => li.textContent.includes("Undeclared ID")));
    if (support.locations) {
      await page.hover("#editor .cm-line:nth-child(7) .cm-lintRange-warning");
      await page.locator(".cm-tooltip-lint").waitFor();
    }
    fs.mkdirSync(screenshots, { recursive: true });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.screenshot({ path: path.join(screenshots, "playground.png") });

    // The debugger in gcd's inner loop, stopped by a breakpoint.
    await page.selectOption("#examples", "gcd");
    await settled();
    await page.click("[data-tab=run]");
    await page.fill("#run-args", "48 18");
    await page.click('#editor .cm-breakpoint-toggle[data-line="14"]');
    await page.click("#debug");
    await page.waitForFunction(() => /^paused at the start/.test(document.querySelector("#run-state").textContent));
    await page.click("#continue");
    await page.waitForFunction(() => /^paused at the breakpoint/.test(document.querySelector("#run-state").textContent));
    await page.click("#step-in");
    await page.waitForFunction(() => /^paused at line/.test(document.querySelector("#run-state").textContent));
    await page.screenshot({ path: path.join(screenshots, "debugger.png") });
    await page.click("#stop");
  });
});
