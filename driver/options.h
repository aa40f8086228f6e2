// The command line: `vostrel [OPTION]... [SOURCE]`, parsed by the GNU
// conventions (getopt_long: options and the operand in any order, `--` ends
// the options, a lone `-` names standard input).
#pragma once

#include "driver/diagnostic_formats.h"
#include "vostrel/diagnostic.h"
#include "vostrel/vostrel.h"

// What the run is for: a translation, or one of the texts about vostrel:
// the usage, the version, the report of its automata (--report) or a graph
// of one of them (--graph=scanner, --graph=parser); or the source in its
// canonical layout (--format); or the explanation of a diagnostic code
// (--explain).
enum class Request {
  translate,
  help,
  version,
  report,
  scanner_graph,
  parser_graph,
  format,
  explain,
};

// When a terminal-dependent feature is on: `automatic` means when standard
// error is a terminal.
enum class When { automatic, always, never };

// What the command line holds of its own: the request, the file names, the
// located reports' When settings before a terminal decides them, and the
// form of the diagnostics. Everything else it asks of the translation is
// filled into the library's options as it is read.
struct Options {
  Request request = Request::translate;
  const char* source = nullptr;  // null or "-": standard input
  const char* output = "output.c";
  bool output_named = false;         // -o was given
  When locations = When::automatic;  // the located diagnostics on standard error
  When color = When::automatic;      // their colours
  // Their form: text, or one JSON or SARIF document in place of the text.
  DiagnosticsFormat diagnostics_format = DiagnosticsFormat::text;
  bool format = false;  // --format: lay the source out, translate nothing
  // --explain: the kind whose explanation is asked for.
  vostrel::DiagnosticKind explained = vostrel::DiagnosticKind::syntax_error;
  // --standard-c, --strict, -q, -W, --trace, --graph=tree, --run and its
  // arguments, --line-directives; the located reports and their colours are
  // set from `locations` and `color` by translation_options.
  vostrel::Options translation;
};

// Reads the options and the operand; any request but a translation ends
// the reading. With --run before SOURCE, the operands after SOURCE are the
// program's arguments, options or not.
// An unknown option, a missing option argument or a second operand prints a
// short message and "Try 'vostrel --help'." on standard error and exits with
// kExitUsage; so does a --graph argument other than scanner, parser and tree.
Options parse_options(int argc, char** argv);

// The usage, one aligned line per option, where output goes and the exit
// statuses, on standard output.
void print_help();

// --explain: what the diagnostic means, its examples and its repair, on
// standard output.
void print_explanation(const Options& options);

// "vostrel" and the project's version, on standard output.
void print_version();
