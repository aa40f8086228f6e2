// The WebAssembly module against the native program built from the same
// sources: on the sample, the examples, every end-to-end case and a few
// hundred generated sources, the module's standard output, standard error,
// exit status and "output.c" are the native program's, byte for byte; both
// as the command line run in a fresh instance and through the library in
// the one instance the page keeps.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { before, describe, test } from "node:test";

import { generatedSource } from "./programs.mjs";
import { kSourceName, loadTranslator, root, runNative } from "./harness.mjs";
import { commandLine, diagnosticsOf, parseComments } from "../src/translator.js";

let translator;
before(async () => {
  translator = await loadTranslator();
});

// The option sets every source is translated with: the plain run, the
// standard C main, and those the build has of the located channel, the trace
// and the parse tree.
function optionSets() {
  const sets = [[], ["--standard-c"]];
  if (translator.support.locations) sets.push(["--locations=always"]);
  if (translator.support.trace) sets.push(["--locations=always", "--trace"]);
  if (translator.support.graph) sets.push(["--graph=tree", "--standard-c"]);
  return sets;
}

function sameRun(module, native, what) {
  const text = (b) => Buffer.from(b).toString("latin1");
  assert.equal(module.crash, undefined, `${what}: the module crashed: ${module.crash}`);
  assert.equal(text(module.stdout), text(native.stdout), `${what}: standard output`);
  assert.equal(text(module.stderr), text(native.stderr), `${what}: standard error`);
  assert.equal(module.status, native.status, `${what}: exit status`);
  const output = (run) => (run.files["output.c"] === null ? null : text(run.files["output.c"]));
  assert.equal(output(module), output(native), `${what}: output.c`);
}

async function compare(args, files, what, stdin) {
  const module = await translator.run(args, files, stdin);
  const native = runNative(args, files, stdin);
  sameRun(module, native, what);
  return module;
}

describe("sample and examples", () => {
  const sources = [
    path.join(root, "samples/fennick.src"),
    ...fs
      .readdirSync(path.join(root, "examples"))
      .filter((n) => n.endsWith(".src"))
      .map((n) => path.join(root, "examples", n)),
  ];
  for (const file of sources) {
    test(path.relative(root, file), async () => {
      const files = { [kSourceName]: fs.readFileSync(file) };
      for (const options of optionSets())
        await compare([...options, kSourceName], files, `${path.basename(file)} ${options}`);
    });
  }

  test("the sample translates to samples/output.c through the API", async () => {
    const result = await translator.translate(fs.readFileSync(path.join(root, "samples/fennick.src")));
    assert.equal(result.output, fs.readFileSync(path.join(root, "samples/output.c"), "utf8"));
    assert.equal(result.stdout, "");
    assert.equal(result.status, 0);
  });
});

// A case folder of tests/golden (see tests/run_golden.sh); those whose
// setup needs more than plain files (a directory, a link to a device) are
// the native suite's alone.
function goldenCase(dir) {
  const has = (name) => fs.existsSync(path.join(dir, name));
  const files = {};
  if (has("setup.sh")) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "vostrel-setup-"));
    try {
      spawnSync("bash", [path.join(dir, "setup.sh")], { cwd: work });
      for (const entry of fs.readdirSync(work, { withFileTypes: true })) {
        if (!entry.isFile()) return { skip: `setup.sh makes ${entry.name}, not a plain file` };
        files[entry.name] = fs.readFileSync(path.join(work, entry.name));
      }
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  }
  if (has("input.sh"))
    files[kSourceName] = spawnSync("bash", [path.join(dir, "input.sh")], { maxBuffer: 1 << 28 }).stdout;
  else if (has("input.src")) files[kSourceName] = fs.readFileSync(path.join(dir, "input.src"));
  let args = [kSourceName];
  if (has("args"))
    args = fs
      .readFileSync(path.join(dir, "args"), "utf8")
      .split("\n")
      .filter((line, i, all) => i < all.length - 1 || line !== "")
      .map((line) => line.replaceAll("@SRC@", kSourceName));
  const stdin = has("stdin") ? fs.readFileSync(path.join(dir, "stdin")) : undefined;
  return { files, args, stdin };
}

describe("end-to-end cases", () => {
  const golden = path.join(root, "tests/golden");
  for (const name of fs.readdirSync(golden).sort()) {
    const dir = path.join(golden, name);
    const c = goldenCase(dir);
    test(name, { skip: c.skip }, async () => {
      for (const options of name.startsWith("option_") ? [[]] : optionSets()) {
        const args = [...options, ...c.args];
        const module = await compare(args, c.files, `${name} ${options}`, c.stdin);
        // And what the case itself expects, where it says.
        const expected = path.join(dir, "expected.stdout");
        if (options.length === 0 && fs.existsSync(expected))
          assert.equal(Buffer.from(module.stdout).toString("latin1"), fs.readFileSync(expected, "latin1"));
      }
    });
  }
});

describe("generated sources", () => {
  const kCount = 300;
  test(`${kCount} generated programs, most of them broken somewhere`, async () => {
    const sets = optionSets();
    const statuses = new Map();
    for (let seed = 1; seed <= kCount; ++seed) {
      const files = { [kSourceName]: generatedSource(seed) };
      const options = sets[seed % sets.length];
      const module = await compare([...options, kSourceName], files, `seed ${seed} ${options}`);
      statuses.set(module.status, (statuses.get(module.status) ?? 0) + 1);
    }
    // The series reaches the fatal path as well as complete translations.
    assert.ok(statuses.get(0) > 0, `statuses ${[...statuses]}`);
    assert.ok(statuses.get(2) > 0, `statuses ${[...statuses]}`);
  });
});

// What the page does: each source through vostrel::translate in the one
// instance kept, against the native command line with the same options.
describe("through the library", () => {
  const optionObjects = [{}, { standardC: true }, { trace: true }, { graph: "tree", standardC: true }];
  const sameAsCommandLine = async (bytes, options, what) => {
    const result = await translator.translate(bytes, options);
    const args = commandLine(options, translator.support);
    const native = runNative(args, { [kSourceName]: bytes });
    sameRun({ ...result.raw, status: result.status, crash: result.crash, files: { "output.c": result.raw.output } }, native, `${what} ${args}`);
    return result;
  };

  test("the module keeps one instance for the library", () => {
    assert.equal(translator.support.library, true);
  });

  test("the sample, the examples and 300 generated programs, each with every option set", async () => {
    const sources = [
      fs.readFileSync(path.join(root, "samples/fennick.src")),
      ...fs
        .readdirSync(path.join(root, "examples"))
        .filter((n) => n.endsWith(".src"))
        .map((n) => fs.readFileSync(path.join(root, "examples", n))),
    ];
    for (const [i, bytes] of sources.entries()) for (const options of optionObjects) await sameAsCommandLine(bytes, options, `source ${i}`);
    const statuses = new Map();
    for (let seed = 1; seed <= 300; ++seed) {
      const result = await sameAsCommandLine(Buffer.from(generatedSource(seed)), optionObjects[seed % optionObjects.length], `seed ${seed}`);
      statuses.set(result.status, (statuses.get(result.status) ?? 0) + 1);
    }
    // The fatal path through the library too, and the instance goes on.
    assert.ok(statuses.get(2) > 0, `statuses ${[...statuses]}`);
  });
});

describe("the API", () => {
  test("a fatal exit ends only its own translation", async () => {
    const limit = await translator.translate(`main function = ${"x".repeat(120)};`);
    assert.equal(limit.status, 2);
    assert.equal(limit.output, null);
    assert.match(limit.stderr, /translation limit exceeded/);
    const next = await translator.translate("main function = f; function f ( input a ) begin var b; b = a; output b; end");
    assert.equal(next.status, 0);
    assert.match(next.output, /int f\(int a\)/);
  });

  test("every translation starts on fresh tables", async () => {
    const source = "main function = f; function f ( input a ) begin var b; b = c; output b; end";
    const first = await translator.translate(source);
    const second = await translator.translate(source);
    assert.deepEqual(second.raw, first.raw);
    assert.deepEqual(first.comments, ["Undeclared ID used in expression"]);
  });

  test("a megabyte of blanks and 9980 '(' translate", async () => {
    const blanks = await translator.translate(" ".repeat(1 << 20));
    assert.deepEqual(blanks.comments, ["parse error"]);
    const nested = await translator.translate(`main function = f; function f ( input a ) begin var x; x = ${"(".repeat(9980)}`);
    assert.deepEqual(nested.comments, ["parser stack overflow"]);
  });
});

// The page's diagnostics are data: the document --diagnostics-format=json
// writes, with each diagnostic's kind and every note.
describe("the diagnostics as data", () => {
  // The command line's document for the same source and main.
  const nativeDiagnostics = (bytes, { standardC }) => {
    const native = runNative(["--diagnostics-format=json", ...(standardC ? ["--standard-c"] : []), kSourceName], { [kSourceName]: bytes });
    return diagnosticsOf(Buffer.from(native.stderr).toString());
  };

  test("the module's are the command line's document on the sample, the examples and 300 generated programs", async () => {
    const sources = [
      fs.readFileSync(path.join(root, "samples/fennick.src")),
      fs.readFileSync(path.join(root, "web/examples/mistakes.src")),
      ...fs
        .readdirSync(path.join(root, "examples"))
        .filter((n) => n.endsWith(".src"))
        .map((n) => fs.readFileSync(path.join(root, "examples", n))),
      ...Array.from({ length: 300 }, (_, i) => Buffer.from(generatedSource(i + 1))),
    ];
    const kinds = new Set();
    for (const [i, bytes] of sources.entries()) {
      const options = { standardC: i % 2 === 1, locations: i % 3 !== 0 };
      const result = await translator.translate(bytes, options);
      assert.deepEqual(result.diagnostics, nativeDiagnostics(bytes, options), `source ${i} ${JSON.stringify(options)}`);
      for (const d of result.diagnostics) kinds.add(d.kind);
    }
    // Repairs, reports only located text gave, a stopped parse and a limit.
    for (const kind of ["undeclared-in-expression", "uninitialized", "syntax-error", "translation-limit"]) assert.ok(kinds.has(kind), `kinds ${[...kinds]}`);
  });

  test("every note, its place, and a diagnostic of the severity note", async () => {
    // "cont" is misspelt (a suggestion, and its declaration), and g is
    // called before it is defined (a diagnostic that is a note of its own).
    const source = [
      "main function = f;",
      "function f ( input count )",
      "begin",
      "  var x;",
      "  x = cont + g(count);",
      "  output x;",
      "end",
      "function g ( input b )",
      "begin",
      "  var y;",
      "  y = b;",
      "  output y;",
      "end",
      "",
    ].join("\n");
    const { diagnostics } = await translator.translate(source);
    const misspelt = diagnostics.find((d) => d.kind === "undeclared-in-expression");
    const { notes, note, ...rest } = misspelt;
    assert.deepEqual(rest, {
      kind: "undeclared-in-expression",
      code: "V0302",
      severity: "warning",
      message: "Undeclared ID used in expression: 'cont'",
      name: "cont",
      line: 5,
      column: 7,
      endLine: 5,
      endColumn: 11,
    });
    assert.equal(note, notes[0].message);
    assert.ok(misspelt.notes.length >= 2, JSON.stringify(misspelt.notes));
    assert.ok(misspelt.notes.some((n) => /did you mean 'count'/.test(n.message)), JSON.stringify(misspelt.notes));
    assert.ok(misspelt.notes.some((n) => /'cont' declared as a variable of 'f'/.test(n.message)), JSON.stringify(misspelt.notes));
    for (const n of misspelt.notes) assert.deepEqual([n.line, typeof n.column, typeof n.endLine, typeof n.endColumn], [5, "number", "number", "number"]);
    assert.ok(diagnostics.some((d) => d.severity === "note" && d.line > 0), JSON.stringify(diagnostics));
  });

  // The page's link on a diagnostic: its code's explanation, from the table
  // compiled into the module (the codes read from the kinds' rows).
  test("every code's explanation is the one the native --explain prints", () => {
    const rows = fs.readFileSync(path.join(root, "diagnostics/diagnostic.h"), "utf8");
    const codes = [...rows.matchAll(/"(V\d{4})"/g)].map((m) => m[1]);
    assert.ok(codes.length > 20, `codes ${codes}`);
    for (const code of codes) {
      const native = runNative(["--explain", code]);
      assert.equal(native.status, 0, code);
      assert.equal(translator.explain(code), Buffer.from(native.stdout).toString(), code);
    }
    assert.equal(translator.explain("v0302"), translator.explain("undeclared-in-expression"));
    assert.equal(translator.explain("V9999"), null);
    assert.equal(translator.explain(""), null);
  });

  test("comments as printed", () => {
    assert.deepEqual(parseComments("/*parse error\n\t\t*//*Isolated expression\n\t\t*/"), ["parse error", "Isolated expression"]);
  });
});

// The Run button and window.vostrel.run: the program run through the
// library in the kept instance, and as the command line in a fresh one, each
// against the native `vostrel --run`: standard output (the comments, then
// what the program prints), standard error and exit status. The native run
// writes no output.c, so none is compared.
describe("--run", () => {
  const example = (name) => fs.readFileSync(path.join(root, "examples", name));
  const text = (b) => Buffer.from(b).toString("latin1");
  const recursion = "main function = f;\nfunction f ( input n )\nbegin\n  var r;\n  r = f(n);\n  output r;\nend\n";
  const cases = [
    ["gcd 48 18", example("gcd.src"), ["48", "18"]],
    ["factorial 12", example("factorial.src"), ["12"]],
    ["fibonacci 10", example("fibonacci.src"), ["10"]],
    ["power, arguments as atoi reads them", example("power.src"), ["+2", "10abc"]],
    ["gcd with too few arguments", example("gcd.src"), ["7"]],
    ["the sample, whose main function is never defined", fs.readFileSync(path.join(root, "samples/fennick.src")), ["1"]],
    ["a variable read before it is set", Buffer.from("main function = f;\nfunction f ( input a )\nbegin\n  var x, y;\n  y = x + a;\n  output y;\nend\n"), ["1"]],
    ["an overflow", Buffer.from("main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a * a;\n  output x;\nend\n"), ["70000"]],
    ["a recursion that never ends", Buffer.from(recursion), ["1"]],
    ["a parse that stops early is not run", Buffer.from("main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a\nend\n"), []],
  ];
  const optionObjects = [{}, { standardC: true }, { locations: false }];

  test("the examples, runtime errors and programs not run, as the native --run gives them", async () => {
    const statuses = new Set();
    for (const [what, bytes, args] of cases)
      for (const options of optionObjects) {
        const commandArgs = commandLine({ ...options, run: args }, translator.support);
        const native = runNative(commandArgs, { [kSourceName]: bytes });
        assert.equal(native.files["output.c"], null, `${what}: --run alone writes no output.c`);
        const library = await translator.translate(bytes, { ...options, run: args });
        const fresh = await translator.run(commandArgs, { [kSourceName]: bytes });
        for (const [how, run] of [["library", { ...library.raw, status: library.status }], ["command line", fresh]]) {
          const label = `${what} ${JSON.stringify(options)} through the ${how}`;
          assert.equal(run.crash, undefined, `${label}: crashed`);
          assert.equal(text(run.stdout), text(native.stdout), `${label}: standard output`);
          assert.equal(text(run.stderr), text(native.stderr), `${label}: standard error`);
          assert.equal(run.status, native.status, `${label}: exit status`);
        }
        statuses.add(native.status);
      }
    // The program's own statuses, a runtime error and a program not run.
    for (const status of [0, 2, 3]) assert.ok(statuses.has(status), `statuses ${[...statuses]}`);
  });

  test("a runtime error is a located diagnostic of the page's kind, at its place", async () => {
    const [, bytes, args] = cases.find(([what]) => what === "a variable read before it is set");
    const result = await translator.translate(bytes, { run: args });
    assert.equal(result.status, 3);
    const runtime = result.diagnostics.filter((d) => d.severity === "runtime error");
    assert.equal(runtime.length, 1, result.stderr);
    assert.deepEqual([runtime[0].line, runtime[0].column], [5, 7]);
    assert.match(runtime[0].message, /'x'/);
  });

  // case | --run's report as the page takes it, as data: the last diagnostic
  test("the run's report is the module's data, as its located text words it", async () => {
    const at = (line, column, endColumn) => ({ line, column, endLine: line, endColumn });
    const unset = "'x' is a variable of 'f'; C would read an indeterminate value";
    const want = [
      ["gcd 48 18", null],
      [
        "a variable read before it is set",
        { kind: "run", code: undefined, severity: "runtime error", message: "variable 'x' is read before any assignment sets it", name: "", ...at(5, 7, 8), notes: [{ message: unset, ...at(5, 7, 8) }], note: unset },
      ],
      ["an overflow", { kind: "run", code: undefined, severity: "runtime error", message: "signed integer overflow: 70000 * 70000 cannot be represented in type 'int'", name: "", ...at(5, 9, 10), notes: [], note: "" }],
    ];
    for (const [what, report] of want) {
      const [, bytes, args] = cases.find(([name]) => name === what);
      const result = await translator.translate(bytes, { run: args, locations: false });
      const last = result.diagnostics.at(-1) ?? null;
      assert.deepEqual(last?.kind === "run" ? last : null, report, what);
    }
    const notRun = (await translator.translate(cases.at(-1)[1], { run: [] })).diagnostics.at(-1);
    assert.deepEqual([notRun.kind, notRun.severity], ["run", "error"]);
    assert.match(notRun.message, /^program not run: /);
  });
});
