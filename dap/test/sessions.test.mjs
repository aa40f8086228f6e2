// vostrel-dap driven over its standard input and output by the client that
// VS Code's debug adapters are tested with, one session a feature. The
// programs are written out for each run; `VOSTREL_DAP` names the adapter.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import testsupport from "@vscode/debugadapter-testsupport";

const { DebugClient } = testsupport;
const adapter = process.env.VOSTREL_DAP;
assert.ok(adapter, "VOSTREL_DAP must name vostrel-dap");
const folder = mkdtempSync(join(tmpdir(), "vostrel-dap-"));

// A call from main (line 13), the statement after it (14) and the line
// after the last statement (16); line 12 declares and holds no statement.
const calls = `main function = twice;

function add ( input a, b )
begin
  var s;
  s = a + b;
  output s;
end

function twice ( input n )
begin
  var t, u;
  t = add(n, n);
  u = t + 1;
  output u;
end
`;

// The run stops at line 5: y is read before any assignment sets it.
const readsUnset = `main function = f;
function f ( input a )
begin
  var x, y;
  x = a + y;
  output x;
end
`;

const endless = `main function = spin;

function spin ( input n )
begin
  var i;
  i = 0;
  while ( n = n ) do
  begin
    i = 1;
  end;
  output i;
end
`;

const gcd = `main function = gcd;

function gcd ( input a, b )
begin
  var result;
  while ( a != b ) do
  begin
    while ( a > b ) do
    begin
      a = a - b;
    end;
    while ( b > a ) do
    begin
      b = b - a;
    end;
  end;
  result = a;
  output result;
end
`;

const brokenSyntax = `main function = f;
function f ( input a )
begin
  var x;
  x = a + ;
  output x;
end
`;

function programFile(name, text) {
  const path = join(folder, name);
  writeFileSync(path, text);
  return path;
}

// The events of a session, each kind in the order it came; `next` takes
// the first one not taken yet, waiting for it when none is there.
function eventQueue(client, names) {
  const seen = new Map();
  const waiting = new Map();
  for (const name of names) {
    seen.set(name, []);
    waiting.set(name, []);
    client.on(name, (event) => {
      const waiter = waiting.get(name).shift();
      if (waiter) waiter(event);
      else seen.get(name).push(event);
    });
  }
  return (name) => {
    const event = seen.get(name).shift();
    return event ? Promise.resolve(event) : new Promise((done) => waiting.get(name).push(done));
  };
}

async function open() {
  const child = spawn(adapter, ["--stdio"], { stdio: ["pipe", "pipe", "inherit"] });
  const exited = new Promise((done) => child.on("exit", (code) => done(code)));
  const client = new DebugClient("unused", "unused", "vostrel");
  client.connect(child.stdout, child.stdin);
  const next = eventQueue(client, [
    "initialized",
    "stopped",
    "output",
    "exited",
    "terminated",
    "breakpoint",
  ]);
  return { client, child, exited, next };
}

function breakAt(s, program, lines) {
  return s.client.setBreakpointsRequest({
    source: { path: program },
    breakpoints: lines.map((line) => ({ line })),
  });
}

async function launch(s, program, { args = [], stopOnEntry = false, breakpoints = [] } = {}) {
  await s.client.initializeRequest();
  await s.client.launchRequest({ program, args, stopOnEntry });
  await s.next("initialized");
  const set = await breakAt(s, program, breakpoints);
  await s.client.configurationDoneRequest();
  return set.body.breakpoints;
}

// The stack as "function:line", innermost first.
async function where(s) {
  const trace = await s.client.stackTraceRequest({ threadId: 1 });
  return trace.body.stackFrames.map((frame) => `${frame.name}:${frame.line}`);
}

// Each scope of a frame as name -> value.
async function values(s, frameId = 0) {
  const scopes = await s.client.scopesRequest({ frameId });
  const found = {};
  for (const scope of scopes.body.scopes) {
    const list = await s.client.variablesRequest({
      variablesReference: scope.variablesReference,
    });
    found[scope.name] = Object.fromEntries(list.body.variables.map((v) => [v.name, v.value]));
  }
  return found;
}

async function stopsAfter(s, request) {
  const stopped = s.next("stopped");
  await request;
  return (await stopped).body;
}

async function outputOf(s, category) {
  let text = "";
  for (;;) {
    const event = await s.next("output");
    if (event.body.category === category) text += event.body.output;
    if (category !== "stdout" || text.endsWith("\n")) return text;
  }
}

const sessions = [
  {
    name: "a breakpoint is hit, and one on a line without a statement moves to the next",
    async run(s) {
      const program = programFile("calls.src", calls);
      const stopped = s.next("stopped");
      const set = await launch(s, program, { args: [3], breakpoints: [12, 16] });
      assert.deepEqual(
        set.map((b) => [b.verified, b.line]),
        [
          [true, 13],
          [false, undefined],
        ],
      );
      assert.equal((await stopped).body.reason, "breakpoint");
      assert.deepEqual(await where(s), ["twice:13"]);
      await breakAt(s, program, [6]);
      const hit = await stopsAfter(s, s.client.continueRequest({ threadId: 1 }));
      assert.equal(hit.reason, "breakpoint");
      assert.deepEqual(await where(s), ["add:6", "twice:13"]);
    },
  },
  {
    name: "step over a call stays in the caller",
    async run(s) {
      const program = programFile("calls.src", calls);
      const entry = s.next("stopped");
      await launch(s, program, { args: [3], stopOnEntry: true });
      assert.equal((await entry).body.reason, "entry");
      assert.deepEqual(await where(s), ["twice:13"]);
      assert.equal((await stopsAfter(s, s.client.nextRequest({ threadId: 1 }))).reason, "step");
      assert.deepEqual(await where(s), ["twice:14"]);
    },
  },
  {
    name: "step into a call and out of it",
    async run(s) {
      const program = programFile("calls.src", calls);
      const entry = s.next("stopped");
      await launch(s, program, { args: [3], stopOnEntry: true });
      await entry;
      await stopsAfter(s, s.client.stepInRequest({ threadId: 1 }));
      assert.deepEqual(await where(s), ["add:6", "twice:13"]);
      assert.deepEqual((await values(s, 0)).Parameters, { a: "3", b: "3" });
      await stopsAfter(s, s.client.stepOutRequest({ threadId: 1 }));
      assert.deepEqual(await where(s), ["twice:14"]);
    },
  },
  {
    name: "step back and reverse continue go back through a call",
    async run(s) {
      const program = programFile("calls.src", calls);
      const entry = s.next("stopped");
      await launch(s, program, { args: [3], stopOnEntry: true });
      await entry;
      await stopsAfter(s, s.client.nextRequest({ threadId: 1 }));
      assert.deepEqual(await where(s), ["twice:14"]);
      // One stop back is the return of the call that line 13 made.
      await stopsAfter(s, s.client.stepBackRequest({ threadId: 1 }));
      assert.deepEqual(await where(s), ["add:7", "twice:13"]);
      assert.deepEqual((await values(s)).Variables, { s: "6" });
      await stopsAfter(s, s.client.nextRequest({ threadId: 1 }));
      await stopsAfter(s, s.client.reverseContinueRequest({ threadId: 1 }));
      assert.deepEqual(await where(s), ["twice:13"]);
      assert.equal((await values(s)).Variables.t, "unset");
    },
  },
  {
    name: "a variable is unset until an assignment sets it",
    async run(s) {
      const program = programFile("calls.src", calls);
      const entry = s.next("stopped");
      await launch(s, program, { args: ["3"], stopOnEntry: true });
      await entry;
      assert.deepEqual(await values(s), {
        Parameters: { n: "3" },
        Variables: { t: "unset", u: "unset" },
      });
      await stopsAfter(s, s.client.nextRequest({ threadId: 1 }));
      assert.deepEqual((await values(s)).Variables, { t: "6", u: "unset" });
    },
  },
  {
    name: "a runtime error stops as an exception, and going on exits with status 3",
    async run(s) {
      const program = programFile("reads_unset.src", readsUnset);
      const stopped = s.next("stopped");
      await launch(s, program, { args: [3] });
      const body = (await stopped).body;
      assert.equal(body.reason, "exception");
      assert.match(body.text, /variable 'y' is read before any assignment sets it/);
      assert.deepEqual(await where(s), ["f:5"]);
      const info = await s.client.exceptionInfoRequest({ threadId: 1 });
      assert.match(info.body.details.stackTrace, /reads_unset\.src:5:11: runtime error: /);
      const exited = s.next("exited");
      await s.client.continueRequest({ threadId: 1 });
      assert.equal((await exited).body.exitCode, 3);
      await s.next("terminated");
    },
  },
  {
    name: "an endless loop: a breakpoint set while it runs stops it there, and pause stops it",
    async run(s) {
      const program = programFile("endless.src", endless);
      await launch(s, program, { args: [1] });
      const hit = await stopsAfter(s, breakAt(s, program, [9]));
      assert.equal(hit.reason, "breakpoint");
      assert.deepEqual(await where(s), ["spin:9"]);
      await breakAt(s, program, []);
      await s.client.continueRequest({ threadId: 1 });
      await assert.rejects(s.client.stackTraceRequest({ threadId: 1 }), /running/);
      const paused = await stopsAfter(s, s.client.pauseRequest({ threadId: 1 }));
      assert.equal(paused.reason, "pause");
      assert.match((await where(s))[0], /^spin:(7|9)$/);
    },
  },
  {
    name: "the program's output and exit status",
    async run(s) {
      const program = programFile("gcd.src", gcd);
      const exited = s.next("exited");
      await launch(s, program, { args: [48, 18] });
      assert.equal(await outputOf(s, "stdout"), "6\n");
      assert.equal((await exited).body.exitCode, 0);
      await s.next("terminated");
    },
  },
  {
    name: "a source that does not translate fails the launch with the located report",
    async run(s) {
      const program = programFile("broken.src", brokenSyntax);
      await s.client.initializeRequest();
      await assert.rejects(
        s.client.launchRequest({ program, args: [1] }),
        /broken\.src:5:\d+: error: /,
      );
      assert.match(await outputOf(s, "stderr"), /broken\.src:5:\d+: error: /);
      const absent = join(folder, "absent.src");
      await assert.rejects(s.client.launchRequest({ program: absent }), /cannot open/);
    },
  },
  {
    name: "malformed, unknown and misplaced messages are answered and the adapter goes on",
    async run(s) {
      s.child.stdin.write("Content-Length: 5\r\n\r\n{oops");
      s.child.stdin.write("Content-Length: many\r\n\r\n{}");
      s.child.stdin.write('Content-Length: 2\r\n\r\n[]');
      await assert.rejects(s.client.customRequest("frobnicate", {}), /no command 'frobnicate'/);
      await assert.rejects(s.client.stackTraceRequest({ threadId: 1 }), /no program is launched/);
      await assert.rejects(s.client.configurationDoneRequest(), /no program is launched/);
      const init = await s.client.initializeRequest();
      assert.equal(init.body.supportsStepBack, true);
      await assert.rejects(s.client.launchRequest({ program: 42 }), /program/);
      await assert.rejects(
        s.client.launchRequest({ program: programFile("calls.src", calls), args: [true] }),
        /args/,
      );
      await assert.rejects(
        s.client.setBreakpointsRequest({ source: { path: "x.src" }, breakpoints: [{ line: "2" }] }),
        /lines/,
      );
      const program = programFile("calls.src", calls);
      const entry = s.next("stopped");
      await launch(s, program, { args: [3], stopOnEntry: true });
      await entry;
      await assert.rejects(s.client.scopesRequest({ frameId: 7 }), /frameId/);
      await assert.rejects(
        s.client.variablesRequest({ variablesReference: "a" }),
        /variablesReference/,
      );
      assert.deepEqual(await where(s), ["twice:13"]);
    },
  },
];

for (const session of sessions) {
  test(session.name, { timeout: 20000 }, async () => {
    const s = await open();
    try {
      await session.run(s);
      await s.client.disconnectRequest({});
      assert.equal(await s.exited, 0);
    } finally {
      s.child.kill();
    }
  });
}
