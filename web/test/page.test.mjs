// The page's own readings, without a browser: the highlighter's token
// classes, the steps read from a trace, the parser's stack and tree rebuilt
// from them (on the native program's trace and automaton), and the source
// in a link.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { pathToFileURL } from "node:url";

import { StringStream } from "@codemirror/language";

import { vostrelLanguage } from "../src/language.js";
import { addressFlags, decodeSource, encodeSource, readAddress } from "../src/link.js";
import { parseTrace } from "../src/trace.js";
import { neighbourhood, readAutomaton, runSteps, treeBirths } from "../src/parse_view.js";
import { extractDot } from "../src/translator.js";
import { root, runNative, webBuild } from "./harness.mjs";

// The language's words as the build wrote them from the token rows.
const { default: tokens } = await import(pathToFileURL(path.join(webBuild, "tokens.mjs")));
const language = vostrelLanguage(tokens);

function highlight(line) {
  const parser = language.streamParser;
  const state = parser.startState?.(2) ?? {};
  const stream = new StringStream(line, 4, 2);
  const tokens = [];
  while (!stream.eol()) {
    const style = parser.token(stream, state);
    if (style !== null) tokens.push([stream.current(), style]);
    stream.start = stream.pos;
  }
  return tokens;
}

describe("highlighting", () => {
  // line | [spelling, class]...
  const cases = [
    ["main function = f;", [["main", "keyword"], ["function", "keyword"], ["=", "operator"], ["f", "variableName"], [";", "punctuation"]]],
    ["while ( a1 >= 10 ) do", [["while", "keyword"], ["(", "punctuation"], ["a1", "variableName"], [">=", "operator"], ["10", "number"], [")", "punctuation"], ["do", "keyword"]]],
    ["x == y != z*2-1+q", [["x", "variableName"], ["==", "operator"], ["y", "variableName"], ["!=", "operator"], ["z", "variableName"], ["*", "operator"], ["2", "number"], ["-", "operator"], ["1", "number"], ["+", "operator"], ["q", "variableName"]]],
    ["Begin begin2 input, output var end", [["Begin", "variableName"], ["begin2", "variableName"], ["input", "keyword"], [",", "punctuation"], ["output", "keyword"], ["var", "keyword"], ["end", "keyword"]]],
    ["a # ! b", [["a", "variableName"], ["#", "invalid"], ["!", "invalid"], ["b", "variableName"]]],
  ];
  for (const [line, want] of cases) test(line, () => assert.deepEqual(highlight(line), want));
});

describe("trace steps", () => {
  const trace = [
    "token 1:1 KW_MAIN 'main'",
    "shift to state 1",
    "token 1:17 ID 'start'",
    "shift to state 6",
    "reduce rule 1: set_main ->",
    "token 5:11 ID 'yy'",
    "shift to state 48",
    "reduce rule 27: expr -> ID",
    "diagnostic: Undeclared ID used in expression",
    "program.src:5:11: warning: Undeclared ID used in expression: 'yy'",
    "    x = a + yy;",
    "            ^~",
    "program.src:5:11: note: 'yy' declared as a variable of 'f'",
    "reduce rule 23: expr -> expr '+' expr",
    "token 7:4 $end",
    "accept",
    "",
  ].join("\n");
  const steps = parseTrace(trace, "program.src");

  test("one step per event, the located report as one", () => {
    assert.deepEqual(
      steps.map((s) => s.kind),
      ["token", "shift", "token", "shift", "reduce", "token", "shift", "reduce", "diagnostic", "diagnostic", "reduce", "token", "accept"],
    );
    assert.equal(steps[9].note, "program.src:5:11: note: 'yy' declared as a variable of 'f'");
  });

  test("the stack: a shift pushes, a reduction pops its right side and pushes", () => {
    assert.deepEqual(
      steps.map((s) => s.depth),
      [1, 2, 2, 3, 4, 4, 5, 5, 5, 5, 3, 3, 3],
    );
  });

  test("each step knows the token the parser is at", () => {
    assert.deepEqual(steps[0].token, { line: 1, column: 1, length: 4 });
    assert.deepEqual(steps[4].token, { line: 1, column: 17, length: 5 });
    assert.deepEqual(steps[7].token, { line: 5, column: 11, length: 2 });
    assert.deepEqual(steps[12].token, { line: 7, column: 4, length: 1 });
  });

  test("escaped spellings count one byte each", () => {
    const tokens = parseTrace("token 2:3 $other '\\x80\\''\ntoken 2:5 $other '\\\\'\ntoken 3:1 $end").map((s) => s.token);
    assert.deepEqual(tokens, [
      { line: 2, column: 3, length: 2 },
      { line: 2, column: 5, length: 1 },
      { line: 3, column: 1, length: 1 },
    ]);
  });

  test("a depth the trace gives wins", () => {
    assert.deepEqual(parseTrace("shift to state 3 depth 7\nreduce rule 2: a -> b c").map((s) => s.depth), [7, 6]);
  });
});

describe("the link", () => {
  const sources = ["", "main function = f;\n\tfunction f ( input ) begin var x; x = 1; output x; end\r\n", "ä€𝄞 é", " ".repeat(1 << 20)];
  for (const source of sources)
    test(`${JSON.stringify(source.slice(0, 20))} (${source.length} characters)`, async () => {
      const hash = await encodeSource(source);
      assert.match(hash, /^z=[A-Za-z0-9_-]*$/);
      assert.equal(await decodeSource(`#${hash}`), source);
    });

  test("a megabyte of blanks makes a short link", async () => {
    assert.ok((await encodeSource(" ".repeat(1 << 20))).length < 2000);
  });

  test("a plain link, and none", async () => {
    assert.equal(await decodeSource("#src=main%20function%20%3D%20f%3B"), "main function = f;");
    assert.equal(await decodeSource(""), null);
    assert.equal(await decodeSource("#z=!!!"), null);
  });

  test("the form of main: standard C without a source, as the link says, traditional in a link from before the switch", async () => {
    const link = `#${await encodeSource("x")}`;
    // hash | what it opens
    const cases = [
      ["", { source: "opening", standardC: true }],
      ["#", { source: "opening", standardC: true }],
      [link, { source: "x", standardC: false }],
      [`${link}&c=standard`, { source: "x", standardC: true }],
      [`${link}&c=kr`, { source: "x", standardC: false }],
      ["#&c=kr", { source: "opening", standardC: false }],
    ];
    for (const [hash, want] of cases) assert.deepEqual(await readAddress(hash, "opening"), want, hash);
    for (const standardC of [true, false]) {
      const opened = await readAddress(`${link}${addressFlags({ standardC })}`, "opening");
      assert.equal(opened.standardC, standardC);
    }
  });
});

describe("the parser at each step, from the trace and the automaton", () => {
  const native = (args, source) => {
    const run = runNative(args, { "program.src": source });
    return { stdout: Buffer.from(run.stdout).toString(), stderr: Buffer.from(run.stderr).toString() };
  };
  const automaton = readAutomaton(native(["--graph=parser"], "").stdout);
  const sample = fs.readFileSync(path.join(root, "samples/fennick.src"), "utf8");
  // source | how the parse ends
  const cases = [
    [sample, "accept"],
    ["main function = f;\nfunction f ( input a )\nbegin var x; x = a + ; output x; end\n", "error"],
  ];
  for (const [source, end] of cases) {
    const steps = parseTrace(native(["--trace", "program.src"], source).stderr, "program.src");
    const tree = extractDot(native(["--graph=tree", "program.src"], source).stdout);

    test(`every shift goes where the automaton says from the stack rebuilt so far (${end})`, () => {
      let shifts = 0;
      for (let i = 0; i < steps.length; ++i) {
        const m = /^shift to state (\d+)/.exec(steps[i].text);
        if (!m) continue;
        const { stack, lookahead } = runSteps(steps, automaton, i - 1);
        assert.equal(automaton.go.get(`${stack[stack.length - 1].state} ${lookahead.symbol}`), Number(m[1]), `step ${i + 1}`);
        assert.equal(stack.length, steps[i - 1].depth, `step ${i}: the depth the trace implies`);
        ++shifts;
      }
      assert.ok(shifts > 10);
      assert.ok(steps.some((s) => s.kind === end));
    });

    test(`the tree's nodes are born children first, the root last (${end})`, () => {
      const births = treeBirths(steps, tree);
      assert.ok(births, "the trace's tree matches the picture's");
      const edges = [...tree.matchAll(/^\s*n(\d+) -> n(\d+);/gm)].map((m) => [Number(m[1]), Number(m[2])]);
      for (const [parent, child] of edges) assert.ok(births[child] <= births[parent], `n${child} before n${parent}`);
      assert.equal(Math.max(...births), births[0]);
    });
  }

  test("a reduction names its production and the state it goes to; the lookahead is held until shifted", () => {
    const steps = parseTrace(native(["--trace", "program.src"], sample).stderr, "program.src");
    const reduction = steps.findIndex((s) => s.text.startsWith("reduce rule 1:"));
    const run = runSteps(steps, automaton, reduction);
    assert.match(run.action, /^reduce by rule 1: set_main → ε, then go to state \d+$/);
    assert.equal(run.stack[run.stack.length - 1].symbol, "set_main");
    assert.equal(runSteps(steps, automaton, 0).lookahead.symbol, "KW_MAIN");
    assert.equal(runSteps(steps, automaton, 1).lookahead, null);
  });

  test("the neighbourhood of a state: it, the states one edge away, the edges among them", () => {
    const dot = neighbourhood(automaton, 0);
    const states = [...dot.matchAll(/^\s*s(\d+) \[/gm)].map((m) => Number(m[1]));
    const expected = new Set([0, ...automaton.edges.filter((e) => e.from === 0).map((e) => e.to)]);
    assert.deepEqual(new Set(states), expected);
    assert.ok(/^\s*s0 -> s1 \[/m.test(dot));
  });
});
