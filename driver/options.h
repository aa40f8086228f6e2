// The command line: `vostrel [OPTION]... [SOURCE]`, parsed by the GNU
// conventions (getopt_long: options and the operand in any order, `--` ends
// the options, a lone `-` names standard input).
#pragma once

// What the run is for: a translation, or one of the texts about vostrel.
enum class Request { translate, help, version };

// When a terminal-dependent feature is on: `automatic` means when standard
// error is a terminal.
enum class When { automatic, always, never };

struct Options {
  Request request = Request::translate;
  const char* source = nullptr;  // null or "-": standard input
  const char* output = "output.c";
  bool standard_c = false;           // write main in standard C
  When locations = When::automatic;  // the located diagnostics on standard error
  When color = When::automatic;      // their colours
  bool strict = false;               // a repair fails the run too
};

// Reads the options and the operand; --help and --version end the reading.
// An unknown option, a missing option argument or a second operand prints a
// short message and "Try 'vostrel --help'." on standard error and exits with
// kExitUsage.
Options parse_options(int argc, char** argv);

// The usage, one aligned line per option, where output goes and the exit
// statuses, on standard output.
void print_help();

// "vostrel" and the project's version, on standard output.
void print_version();
