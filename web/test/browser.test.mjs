// The playground in Debian's headless Chromium, driven by playwright-core:
// the page a person gets from `web/serve`, used as a person would use it.
//
// VOSTREL_PAGE names the built page (default build/web/page); the test takes
// the README's screenshot into VOSTREL_SCREENSHOT (default
// build/web/playground.png). Without /usr/bin/chromium it is skipped.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { after, before, describe, test } from "node:test";

import { chromium } from "playwright-core";

import { serve } from "../server.mjs";
import { root, webBuild } from "./harness.mjs";

const kChromium = process.env.CHROMIUM ?? "/usr/bin/chromium";
const pageDir = process.env.VOSTREL_PAGE ?? path.join(webBuild, "page");
const screenshot = process.env.VOSTREL_SCREENSHOT ?? path.join(webBuild, "playground.png");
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
const sampleOutput = fs.readFileSync(path.join(root, "samples/output.c"), "utf8");

let server;
let url;
let browser;
let page;
let support;

async function openPage(address) {
  const p = await browser.newPage({ viewport: { width: 1400, height: 900 }, acceptDownloads: true });
  p.on("pageerror", (error) => {
    throw error;
  });
  await p.goto(address);
  await p.waitForFunction(() => Number(document.body.dataset.translations) > 0);
  return p;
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

  test("the page opens on the sample and shows exactly samples/output.c", async () => {
    assert.equal(await page.evaluate(() => window.vostrel.source), sample);
    await waitForShown(() => document.querySelectorAll("#output .cm-line").length > 40);
    const shown = await page.$$eval("#output .cm-line", (lines) => lines.map((l) => l.textContent).join("\n"));
    assert.equal(shown, sampleOutput.replace(/\n$/, ""));
    assert.equal(await page.textContent("#exit-status"), "exit status 0");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    assert.equal(download.suggestedFilename(), "output.c");
    assert.equal(fs.readFileSync(await download.path(), "utf8"), sampleOutput);
  });

  test("window.vostrel.translate gives the command line's bytes and status", async () => {
    const result = await page.evaluate(() => window.vostrel.translate("main function = f; whiel", { standardC: true }));
    assert.equal(result.status, support.locations ? 1 : 0);
    assert.match(result.stdout, /^\/\*parse error\n\t\t\*\/$/);
    assert.match(result.output, /int main\(int argc, char \*argv\[\]\)/);
    assert.ok(result.raw.output instanceof Uint8Array);
  });

  test("an undeclared name gets a mark at its place and a list entry that moves the cursor", async (t) => {
    if (!support.locations) return t.skip("this build has no --locations");
    // Line 7 of the sample is "  z = 2;" in f: a new statement before it.
    await typeAt(7, 3, "x = zz;\n"); // Enter keeps the indentation
    await waitForShown(() => [...document.querySelectorAll("#editor .cm-lintRange-warning")].some((m) => m.textContent === "zz"));
    assert.equal(await page.evaluate(() => window.vostrel.source.split("\n")[6]), "  x = zz;");
    assert.deepEqual(
      (await marks("warning")).filter((m) => m.line > 1),
      [{ text: "zz", line: 7, column: 7 }],
    );
    const entry = page.locator("#diagnostics li", { hasText: "Undeclared ID used in expression: 'zz'" });
    assert.equal(await entry.count(), 1);
    assert.equal(await entry.getAttribute("data-line"), "7");
    assert.equal(await entry.getAttribute("data-column"), "7");
    assert.match(await entry.textContent(), /note: 'zz' declared as a variable of 'f'/);
    // The cursor goes elsewhere, then the entry brings it to the name.
    await page.locator(".cm-content .cm-line").nth(0).click();
    await entry.click();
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
    // "whiel" is a name, so the parse stops at the "z" after it.
    await typeAt(8, 3, "whiel ");
    await waitForShown(() => document.querySelector("#editor .cm-lintRange-error") !== null);
    assert.equal(await page.evaluate(() => window.vostrel.source.split("\n")[7]), "  whiel z = 2;");
    assert.deepEqual(await marks("error"), [{ text: "z", line: 8, column: 9 }]);
    await waitForShown(() => document.querySelector("#exit-status").textContent === "exit status 1");
    assert.equal(await page.locator("#diagnostics li.error").count(), 1);
  });

  test("the --standard-c switch writes main in standard C", async () => {
    await page.check("#standard-c");
    await waitForShown(() => window.vostrel.shown.args.includes("--standard-c"));
    const output = await page.evaluate(() => window.vostrel.shown.output);
    assert.match(output, /^int main\(int argc, char \*argv\[\]\)$/m);
    assert.match(await page.textContent("#output .cm-content"), /int main\(int argc, char \*argv\[\]\)/);
    await page.uncheck("#standard-c");
    await waitForShown(() => !window.vostrel.shown.args.includes("--standard-c"));
  });

  test("the link holds the source, and a reload keeps it", async () => {
    const source = await page.evaluate(() => window.vostrel.source);
    await page.waitForFunction(() => location.hash.startsWith("#z="));
    await page.waitForTimeout(400); // the address follows edits after 300 ms
    const link = page.url();
    const other = await openPage(link);
    assert.equal(await other.evaluate(() => window.vostrel.source), source);
    await other.close();
    await page.reload();
    await page.waitForFunction(() => Number(document.body.dataset.translations) > 0);
    assert.equal(await page.evaluate(() => window.vostrel.source), source);
  });

  test("the trace pane steps forward and back, marking the token", async (t) => {
    if (!support.trace) return t.skip("this build has no --trace");
    // The sample again (the tests before broke it), parsed to its end. The
    // steps are taken only once its translation has arrived: a later one
    // would start the pane again at step 1.
    const before = await page.evaluate(() => Number(document.body.dataset.translations));
    await page.click("[data-program='fennick (sample)']");
    await waitForShown((n) => Number(document.body.dataset.translations) > n, before);
    await page.click("[data-tab=trace]");
    await waitForShown(() => /^step 1 of \d{3,}$/.test(document.querySelector("#trace-position").textContent));
    const total = Number((await page.textContent("#trace-position")).split(" of ")[1]);
    assert.ok(total > 300, `${total} steps`);
    const shows = (text) =>
      waitForShown((t) => document.querySelector("#trace-position").textContent === t, text);
    await page.click("#trace-forward");
    await page.click("#trace-forward");
    await shows(`step 3 of ${total}`);
    await page.click("#trace-back");
    await shows(`step 2 of ${total}`);
    assert.match(await page.textContent("#trace-depth"), /^stack depth \d+$/);
    // The first token is "main": stepping to it marks it in the editor.
    await page.click("#trace-first");
    for (let i = 0; i < 5 && (await page.locator(".cm-trace-token").count()) === 0; ++i) await page.click("#trace-forward");
    assert.equal(await page.textContent(".cm-trace-token"), "main");
    await page.click("#trace-last");
    assert.equal(await page.textContent("#trace-position"), `step ${total} of ${total}`);
    // The parse ends in "accept"; the header's warning comes after it.
    assert.equal(await page.locator("#trace-list li", { hasText: /^accept$/ }).count(), 1);
  });

  test("the parse tree picture appears", async (t) => {
    if (!support.graph) return t.skip("this build has no --graph");
    await page.click("[data-tab=pictures]");
    await page.waitForSelector("#graph svg[data-graph=tree]", { timeout: 30000 });
    assert.ok((await page.locator("#graph svg g.node").count()) > 50);
    await page.selectOption("#graph-kind", "parser");
    await page.waitForSelector("#graph svg[data-graph=parser]", { timeout: 30000 });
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
      await p.evaluate(() => {
        window.longest = 0;
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) window.longest = Math.max(window.longest, e.duration);
        }).observe({ type: "longtask" });
      });
      await p.click("#editor .cm-content");
      await p.keyboard.press("Control+End");
      await p.keyboard.type("typed while it translates", { delay: 10 });
      await p.waitForFunction(() => window.vostrel.source.endsWith("typed while it translates"));
      const longest = await p.evaluate(() => window.longest);
      assert.ok(longest < 1000, `the page was busy for ${longest} ms at once`);
      await p.close();
    }
  });

  test("the README's screenshot", async () => {
    await page.goto(url);
    await page.waitForFunction(() => Number(document.body.dataset.translations) > 0);
    await typeAt(7, 3, "x = zz;\n"); // Enter keeps the indentation
    await waitForShown(() => [...document.querySelectorAll("#diagnostics li")].some((li) => li.textContent.includes("Undeclared ID")));
    if (support.locations) {
      await page.hover("#editor .cm-line:nth-child(7) .cm-lintRange-warning");
      await page.locator(".cm-tooltip-lint").waitFor();
    }
    fs.mkdirSync(path.dirname(screenshot), { recursive: true });
    await page.screenshot({ path: screenshot });
  });
});
