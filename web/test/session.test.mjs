// The module's debugging session (web/debug_module.cpp through
// web/src/session.js), as the page's run worker drives it: each stop as
// JSON, motions taken up again after their slices run out, an unattended
// run that gives what the native --run gives (but the comments, which the
// page shows with the translation), and the limit of an
// unattended run, which the guide states.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { before, describe, test } from "node:test";

import { kSourceName, loadInstance, loadTranslator, root, runNative } from "./harness.mjs";
import { Session } from "../src/session.js";
import { commandLine } from "../src/translator.js";

// f calls g on line 11; g's r is set on line 5.
const calls = [
  "main function = f;",
  "function g ( input n )",
  "begin",
  "  var r;",
  "  r = n * 2;",
  "  output r;",
  "end",
  "function f ( input a )",
  "begin",
  "  var x, y;",
  "  x = g(a);",
  "  y = x + 1;",
  "  output y;",
  "end",
  "",
].join("\n");
const endless = "main function = f;\nfunction f ( input a )\nbegin\n  var c;\n  c = 0;\n  while (c < 1) do begin c = c; end;\n  output c;\nend\n";

let instance;
let support;
before(async () => {
  instance = await loadInstance();
  support = (await loadTranslator()).support;
});

// Where a stop is: the function and the statement's line of each frame.
const frames = (stop) => stop.stack.map((f) => `${f.function}:${f.statement.line}`);
const rows = (frame) => frame.variables.map((v) => `${v.name} = ${v.unset ? "unset" : v.value}${v.changed ? " (changed)" : ""}`);

// Goes on by `motion` in slices of `budget` statements until the motion is
// over, as the run worker does.
// The reason the page reads from its number is the one the stop's JSON
// names.
function move(session, motion, budget = 0) {
  session.begin(motion);
  let slices = 0;
  let reason = session.advance(budget);
  for (; reason === "budget"; reason = session.advance(budget)) ++slices;
  const stop = session.current();
  assert.equal(reason, stop.reason);
  return { stop, slices };
}

describe("a debugging session", () => {
  test("each stop as JSON: the reason, the frames with their statements, output.c lines and variables, unset and changed", () => {
    const session = new Session(instance, calls, { arguments: ["5"] });
    assert.equal(session.translation.runnable, true);
    const program = session.translation.program.split("\n");
    const entry = session.current();
    assert.equal(entry.reason, "entry");
    assert.deepEqual(frames(entry), ["f:11"]);
    const [f] = entry.stack;
    assert.deepEqual(f.statement, { line: 11, column: 3, end_line: 11, end_column: 11 });
    assert.match(program[f.output_line - 1], /x = g\(a\);/);
    assert.equal(f.loop, null);
    // The entry has set the parameters.
    assert.deepEqual(rows(f), ["a = 5 (changed)", "x = unset", "y = unset"]);
    assert.deepEqual(
      f.variables.map((v) => [v.name, v.parameter, v.value]),
      [["a", true, 5], ["x", false, null], ["y", false, null]],
    );
    assert.deepEqual([entry.output, entry.error, entry.history], ["", null, 0]);

    const into = move(session, "step_in").stop;
    assert.equal(into.reason, "step");
    assert.deepEqual(frames(into), ["g:5", "f:11"]);
    assert.deepEqual(rows(into.stack[0]), ["n = 5 (changed)", "r = unset"]);
    const out = move(session, "step_out").stop;
    assert.deepEqual(frames(out), ["f:12"]);
    assert.deepEqual(rows(out.stack[0]), ["a = 5", "x = 10 (changed)", "y = unset"]);
    assert.ok(out.history >= 2, `history ${out.history}`);
    // Back a step at a time: g's return, its statement, the call.
    assert.deepEqual(frames(move(session, "step_back").stop), ["g:6", "f:11"]);
    assert.deepEqual(frames(move(session, "step_back").stop), ["g:5", "f:11"]);
    assert.deepEqual(
      session.current().stack[0].variables.map((v) => [v.name, v.value]),
      [["n", 5], ["r", null]],
    );
    assert.deepEqual(frames(move(session, "step_back").stop), ["f:11"]);

    const end = move(session, "continue").stop;
    assert.deepEqual([end.reason, end.status, end.output, end.stack], ["exited", 0, "11\n", []]);
    session.free();
  });

  test("a step over a call, and a continue to a breakpoint, taken up again slice after slice", () => {
    const session = new Session(instance, calls, { arguments: ["5"] });
    const over = move(session, "step_over", 1);
    assert.deepEqual(frames(over.stop), ["f:12"]);
    assert.ok(over.slices > 0, "the call took more than one slice");
    // A line with no statement moves to the next that has one; past the
    // last statement, no breakpoint.
    assert.deepEqual(session.setBreakpoints([3, 5, 14]), [5, 5, 0]);
    const again = new Session(instance, calls, { arguments: ["5"] });
    again.setBreakpoints([5]);
    const hit = move(again, "continue", 1).stop;
    assert.deepEqual([hit.reason, ...frames(hit)], ["breakpoint", "g:5", "f:11"]);
    session.free();
    again.free();
  });

  test("an endless loop: the step limit stops it where it is, in its loop; stop() ends it and keeps where it was", () => {
    const session = new Session(instance, endless, { arguments: ["1"] });
    session.setStepLimit(1000);
    const limited = move(session, "continue", 64).stop;
    assert.equal(limited.reason, "step_limit");
    assert.deepEqual(frames(limited), ["f:6"]);
    assert.equal(limited.stack[0].loop.line, 6);
    assert.equal(limited.steps, 1000);
    assert.match(limited.located, /^program\.src:6:\d+: runtime error: /);
    assert.equal(limited.error.severity, "runtime error");
    session.free();

    const stopped = new Session(instance, endless, { arguments: ["1"] });
    stopped.begin("continue");
    assert.equal(stopped.advance(5000), "budget");
    const { where, end } = stopped.stop();
    assert.deepEqual([where.reason, ...frames(where)], ["budget", "f:6"]);
    assert.equal(end.reason, "stopped");
    stopped.free();
  });

  test("run to its end unattended, a session gives what the native --run gives", () => {
    const example = (name) => fs.readFileSync(path.join(root, "examples", name), "utf8");
    const cases = [
      ["gcd 48 18", example("gcd.src"), ["48", "18"]],
      ["factorial 12", example("factorial.src"), ["12"]],
      ["the sample, whose main function is never defined", fs.readFileSync(path.join(root, "samples/fennick.src"), "utf8"), ["1"]],
      ["a variable read before it is set", "main function = f;\nfunction f ( input a )\nbegin\n  var x, y;\n  y = x + a;\n  output y;\nend\n", ["1"]],
      ["an overflow", "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a * a;\n  output x;\nend\n", ["70000"]],
      ["a parse that stops early is not run", "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a\nend\n", []],
    ];
    for (const [what, source, args] of cases)
      for (const standardC of [false, true]) {
        const native = runNative(commandLine({ standardC, run: args }, support), { [kSourceName]: source });
        const session = new Session(instance, source, { standardC, arguments: args });
        const { translation } = session;
        let got;
        if (!translation.runnable) got = { stdout: "", stderr: translation.errors, status: 2 };
        else {
          const stop = move(session, "continue", 100).stop;
          const status = stop.reason === "exited" ? stop.status : 3;
          got = { stdout: stop.output, stderr: translation.errors + stop.located, status };
        }
        const label = `${what}${standardC ? " --standard-c" : ""}`;
        assert.equal(got.stdout, Buffer.from(native.stdout).toString(), `${label}: standard output`);
        // --run writes the comments among the located reports; the page
        // shows them with the translation.
        const reports = Buffer.from(native.stderr).toString().replace(/\/\*[^\n]*\n\t\t\*\/\n?/g, "");
        assert.equal(got.stderr, reports, `${label}: standard error`);
        assert.equal(got.status, native.status, `${label}: exit status`);
        session.free();
      }
  });

  test("the guide states the limit of an unattended run that the module has", () => {
    const guide = fs.readFileSync(path.join(root, "doc/playground.md"), "utf8");
    const stated = /stopped after ([\d,]+)\s+steps/.exec(guide);
    assert.ok(stated, "doc/playground.md states the limit");
    assert.equal(Number(stated[1].replaceAll(",", "")), instance._vostrel_debug_step_limit());
  });
});
