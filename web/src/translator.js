// The translator in JavaScript: the real vostrel, compiled to WebAssembly
// once, with two ways in.
//
// A translation goes through the library: one instance of the module is kept,
// and each source is handed to vostrel::translate (web/module.cpp) in its
// memory, with no file system and no run of main. The bytes of the result
// (the program, the comments, the located reports and the trace, the tree)
// are the bytes the command line gives for the same options, the
// diagnostics come as the document --diagnostics-format=json writes, and a
// fatal failure (a translation limit) is a result with status 2 like any
// other.
//
// The command line itself (its --help, the automata's graphs, arguments the
// library does not take) runs main in a fresh instance: the source is written
// into its in-memory file system, main is called with the arguments a shell
// would pass, and its standard streams, the "output.c" it leaves and its
// exit status are the result.
//
// Runs in a Web Worker, on a page, and under node (whose tests compare it
// with the native program).

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The name the source has in the instance's file system; the located
// diagnostics and the trace begin their lines with it.
export const kSourceName = "program.src";
const kWorkDirectory = "/work";

function concat(chunks, length) {
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// A byte sink for one standard stream: the module hands over byte by byte.
function byteSink() {
  let chunk = new Uint8Array(4096);
  let used = 0;
  const chunks = [];
  let length = 0;
  return {
    put(code) {
      if (code === null || code === undefined) return;
      if (used === chunk.length) {
        chunks.push(chunk);
        chunk = new Uint8Array(chunk.length * 2);
        used = 0;
      }
      chunk[used++] = code & 0xff;
      ++length;
    },
    bytes() {
      return concat([...chunks, chunk.subarray(0, used)], length);
    },
  };
}

// Runs the program once: `args` as its command line (without the program's
// name), `files` written into its working directory first, `stdin` as its
// standard input. Returns the streams, the status and the bytes of each file
// named in `read` (null where there is none).
export async function runProgram(
  engine,
  { args, files = {}, stdin = new Uint8Array(0), read = [] },
) {
  const out = byteSink();
  const err = byteSink();
  let inAt = 0;
  let status = null;
  let instance;
  try {
    instance = await engine.factory({
      noInitialRun: true,
      thisProgram: "vostrel",
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(engine.module, imports).then((i) => receive(i, engine.module));
        return {};
      },
      preRun: [
        (module) => {
          // Byte-exact standard streams instead of the line-based console.
          module.FS.init(
            () => (inAt < stdin.length ? stdin[inAt++] : null),
            out.put,
            err.put,
          );
        },
      ],
      onExit(code) {
        status = code;
      },
      print() {},
      printErr() {},
    });
  } catch (error) {
    return crashed(out, err, error);
  }
  const fs = instance.FS;
  fs.mkdir(kWorkDirectory);
  fs.chdir(kWorkDirectory);
  for (const [name, bytes] of Object.entries(files)) fs.writeFile(name, bytes);
  try {
    const returned = instance.callMain(args);
    if (status === null) status = returned;
  } catch (error) {
    return crashed(out, err, error);
  }
  const contents = {};
  // The program gives a new file the permissions its umask allows, which in
  // this file system may be none: the file is read as its owner's data.
  fs.ignorePermissions = true;
  for (const name of read) {
    try {
      contents[name] = fs.readFile(name);
    } catch {
      contents[name] = null;
    }
  }
  return { stdout: out.bytes(), stderr: err.bytes(), status, files: contents };
}

// A trap inside the module (which the native program would have met as a
// crash): reported as such, never as a result the program gave.
function crashed(out, err, error) {
  return {
    stdout: out.bytes(),
    stderr: err.bytes(),
    status: null,
    files: {},
    crash: String(error && error.message ? error.message : error),
  };
}

// What the build of the module offers, read from its own --help: the page
// passes an option only when the program has it.
async function readSupport(engine) {
  const { stdout } = await runProgram(engine, { args: ["--help"] });
  const help = decoder.decode(stdout);
  return {
    help,
    locations: /--locations\b/.test(help),
    trace: /--trace\b/.test(help),
    graph: /--graph\b/.test(help),
    standardC: /--standard-c\b/.test(help),
  };
}

// The command line for a translation of the source file with these options,
// exactly as one would type it.
export function commandLine(options = {}, support = {}) {
  const args = [];
  if (options.standardC) args.push("--standard-c");
  const locations = options.locations ?? support.locations;
  if (locations) args.push("--locations=always");
  if (options.trace) args.push("--trace");
  if (options.graph) args.push(`--graph=${options.graph}`);
  if (options.extraArgs) args.push(...options.extraArgs);
  // --run: the program's arguments follow the source.
  if (options.run) return ["--run", ...args, kSourceName, ...options.run];
  args.push(kSourceName);
  return args;
}

// The diagnostics as data, from the JSON document the module gives for a
// translation (the one --diagnostics-format=json writes): each with its
// kind, severity, message as the located report words it, the name it
// concerns, its span and every note; `code` is the one --explain takes
// ("V0302"). Lines and columns count bytes from 1;
// endLine and endColumn are the place just past the span. `note` is the
// first note's message ("" when it has none), as the page has always given.
export function diagnosticsOf(documentText) {
  return JSON.parse(documentText).map(diagnosticOf);
}

function diagnosticOf(d) {
  const place = (at) => ({ line: at.line, column: at.column, endLine: at.end_line, endColumn: at.end_column });
  return {
    kind: d.kind,
    code: d.code,
    severity: d.severity,
    message: d.message,
    name: d.name,
    ...place(d),
    notes: d.notes.map((n) => ({ message: n.message, ...place(n) })),
    note: d.notes[0]?.message ?? "",
  };
}

// --run's report when the program did not run to its end (a runtime error,
// or why the program was not run), from the JSON the module gives for it:
// one diagnostic of kind "run", with no code and no name, or null.
export function runReportOf(reportText) {
  const report = JSON.parse(reportText);
  return report === null ? null : diagnosticOf({ ...report, kind: "run", code: undefined, name: "" });
}

// The diagnostic comments on standard output, "/*MESSAGE\n\t\t*/" each, as
// the messages they carry.
export function parseComments(stdoutText) {
  const messages = [];
  const comment = /\/\*([^\n]*)\n\t\t\*\//g;
  let m;
  while ((m = comment.exec(stdoutText)) !== null) messages.push(m[1]);
  return messages;
}

// The graph in Graphviz's dot language that --graph writes on standard
// output; the diagnostic comments before it (which Graphviz would read as
// comments too) are left out.
export function extractDot(stdoutText) {
  const text = stdoutText.replace(/\/\*[^\n]*\n\t\t\*\//g, "");
  const start = text.search(/\b(strict\s+)?(di)?graph\b/);
  const end = text.lastIndexOf("}");
  return start < 0 || end < start ? null : text.slice(start, end + 1);
}

// One instance of the module kept for the library's entry (web/module.cpp):
// main never runs in it, so its runtime lives as long as the page.
export async function libraryInstance(engine) {
  return engine.factory({
    noInitialRun: true,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(engine.module, imports).then((i) => receive(i, engine.module));
      return {};
    },
    print() {},
    printErr() {},
  });
}

// Translates through vostrel::translate in the kept instance: the source is
// copied into its memory, the result's texts out of it, and both are freed.
// The options go as vostrel::Options, a JSON object with its fields' names;
// `run` holds the program's arguments (--run) when the program is to run.
// The bytes are those the command line gives for the same options.
function translateInLibrary(instance, bytes, { standardC, locations, trace, tree, run }) {
  const options = {
    standard_c: Boolean(standardC),
    locations: Boolean(locations),
    trace: Boolean(trace),
    tree_graph: Boolean(tree),
    run: Boolean(run),
    arguments: (run ?? []).map(String),
  };
  const copy = (data) => {
    const at = instance._malloc(Math.max(1, data.length));
    instance.HEAPU8.set(data, at);
    return at;
  };
  const optionBytes = encoder.encode(JSON.stringify(options));
  const at = copy(bytes);
  const optionsAt = copy(optionBytes);
  const result = instance._vostrel_web_translate(at, bytes.length, optionsAt, optionBytes.length);
  instance._free(at);
  instance._free(optionsAt);
  const text = (which) => {
    const from = instance._vostrel_web_text(result, which);
    return instance.HEAPU8.slice(from, from + instance._vostrel_web_length(result, which));
  };
  const answer = {
    status: instance._vostrel_web_status(result),
    program: text(0),
    comments: text(1),
    errors: text(2),
    tree: text(3),
    diagnostics: decoder.decode(text(4)),
    runReport: decoder.decode(text(5)),
  };
  instance._vostrel_web_free(result);
  return answer;
}

// The explanation of a diagnostic's code ("V0302", or a kind's id) as
// `vostrel --explain` prints it, from the table compiled into the module:
// no file and no network. Null for a code no kind has, or a module without
// the entry.
function explainInLibrary(instance, code) {
  if (typeof instance._vostrel_web_explanation !== "function") return null;
  const bytes = encoder.encode(code);
  const at = instance._malloc(Math.max(1, bytes.length));
  instance.HEAPU8.set(bytes, at);
  const text = instance._vostrel_web_explanation(at, bytes.length);
  instance._free(at);
  if (text === 0) return null;
  const explanation = decoder.decode(instance.HEAPU8.subarray(text, instance.HEAPU8.indexOf(0, text)));
  instance._free(text);
  return explanation;
}

// Loads the module: `factory` is the module's ES factory (createVostrel),
// `wasm` the compiled WebAssembly.Module or the bytes of vostrel.wasm.
// What the build offers is read from --help in a fresh instance; with
// `supportLater` the translator is returned before that, so that a first
// translation through the library need not wait for it (the page's opening
// one), and `supportRead` settles when `support` is filled in.
export async function createTranslator({ factory, wasm, supportLater = false }) {
  const module = wasm instanceof WebAssembly.Module ? wasm : await WebAssembly.compile(wasm);
  const engine = { factory, module };
  let library = null;
  const probe = await libraryInstance(engine);
  const support = { library: typeof probe._vostrel_web_translate === "function" };
  if (support.library) library = probe;
  const supportRead = readSupport(engine).then((read) => Object.assign(support, read));
  if (!supportLater) await supportRead;
  // Until --help has been read, the library answers for itself: it takes
  // the located reports whatever the command line offers.
  const offered = () => (support.help === undefined ? { locations: true } : support);

  // The command line's options that the library takes: every translation
  // of the page goes there; an automaton's graph or other arguments go to
  // the command line in a fresh instance.
  const viaLibrary = (options) => library !== null && !options.extraArgs && (!options.graph || options.graph === "tree");

  async function translateInLibraryAsResult(bytes, options, args) {
    const locations = options.locations ?? offered().locations;
    let answer;
    try {
      answer = translateInLibrary(library, bytes, { ...options, locations, tree: options.graph === "tree" });
    } catch (error) {
      // A trap ends that instance: the next translation gets a new one.
      library = await libraryInstance(engine);
      const none = new Uint8Array(0);
      const crash = String(error?.message ?? error);
      return { args, output: null, stdout: "", stderr: "", status: null, crash, diagnostics: [], comments: [], raw: { output: null, stdout: none, stderr: none } };
    }
    const stdoutBytes = new Uint8Array(answer.comments.length + answer.tree.length);
    stdoutBytes.set(answer.comments);
    stdoutBytes.set(answer.tree, answer.comments.length);
    const raw = { output: answer.status === 2 ? null : answer.program, stdout: stdoutBytes, stderr: answer.errors };
    const result = resultOf(args, raw, answer.status, options);
    result.diagnostics = diagnosticsOf(answer.diagnostics);
    // --run's own report, after the translation's.
    const report = runReportOf(answer.runReport);
    if (report) result.diagnostics.push(report);
    return result;
  }

  // What a translation gives, read from its bytes the same way whichever
  // way it ran: through the library or as the command line.
  function resultOf(args, raw, status, options) {
    const stdout = decoder.decode(raw.stdout);
    const stderr = decoder.decode(raw.stderr);
    const result = {
      args,
      output: raw.output === null ? null : decoder.decode(raw.output),
      stdout,
      stderr,
      status,
      diagnostics: [],
      comments: parseComments(stdout),
      raw,
    };
    if (options.graph) result.dot = extractDot(stdout);
    return result;
  }

  async function translate(source, options = {}) {
    const bytes = typeof source === "string" ? encoder.encode(source) : source;
    if (!viaLibrary(options)) await supportRead;
    const args = commandLine(options, offered());
    if (viaLibrary(options)) return translateInLibraryAsResult(bytes, options, args);
    const run = await runProgram(engine, {
      args,
      files: { [kSourceName]: bytes },
      read: ["output.c"],
    });
    const raw = { output: run.files["output.c"] ?? null, stdout: run.stdout, stderr: run.stderr };
    const result = resultOf(args, raw, run.status, options);
    if (run.crash) result.crash = run.crash;
    // The diagnostics as data come from the library: the same source with
    // the same options but the picture, when those are all it was given.
    if (library !== null && !options.extraArgs && !run.crash) {
      const { graph, ...rest } = options;
      result.diagnostics = (await translateInLibraryAsResult(bytes, rest, args)).diagnostics;
    }
    return result;
  }

  return {
    support,
    supportRead,
    translate,
    explain: (code) => (library === null ? null : explainInLibrary(library, String(code))),
    // The command line itself, for what translate does not cover.
    run: (args, files, stdin) => runProgram(engine, { args, files, stdin, read: ["output.c"] }),
  };
}
