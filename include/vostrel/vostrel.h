// vostrel as a library: one call translates one source into the C program
// and the texts the command line would print for it. Every translation is
// its own object, so calls may run one after another or side by side in
// threads; a failure inside a translation is its result, never an exit.
//
//   vostrel::Options options;
//   options.standard_c = true;
//   vostrel::Result r = vostrel::translate(source, options, "prog.src");
//   if (r.status != 2) write(r.program);
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vostrel/diagnostic.h"

namespace syntax {
class SyntaxTree;  // parser/syntax_tree.h, for the front ends that read it
}
namespace vostrel_run {
class Machine;  // library/run/machine.h
}

namespace vostrel {

// Interrupts a --run from a signal handler (or any thread): the program
// stops before its next step, and the run's report says where it was, as
// a runtime error; Result::status is then 128 + the signal's number, as a
// shell reports a program that a signal ended. The caller keeps the object
// and passes it in Options::run_control.
class RunControl {
 public:
  // Async-signal-safe. True when a run is under way or about to start (the
  // translation holds it), which then stops; false when none will, and the
  // caller does what the signal would have done.
  bool interrupt(int signal) noexcept;
  // The signal that interrupt() was given, 0 none.
  int signal() const noexcept { return signal_.load(); }

  // The library's own: the translation holds a run from now on, and the
  // machine that runs it (null once it ended).
  void expect_run() noexcept { expected_.store(true); }
  void attach(vostrel_run::Machine* machine) noexcept;

 private:
  std::atomic<bool> expected_{false};
  std::atomic<vostrel_run::Machine*> machine_{nullptr};
  std::atomic<int> signal_{0};
};

// What the command line's options ask of a translation. How it reports what
// it finds (ReportSettings, in vostrel/diagnostic.h: strict, quiet,
// locations, color, warnings_off, warnings_as_errors, all_diagnostics) is
// the part the report reads as it is; the rest is the translation's.
struct Options : ReportSettings {
  bool standard_c = false;  // --standard-c: main in standard C
  bool trace = false;       // --trace: each step of the parse in Result::errors
  bool tree_graph = false;  // --graph=tree: the parse tree in Result::tree
  // --line-directives: #line lines in Result::program, so that a C
  // compiler's messages and a debugger name the source and its lines.
  bool line_directives = false;
  // --run: after the translation, the C program runs inside the library with
  // `arguments` as its command-line arguments. What it prints follows the
  // comments; a runtime error, or why it was not run, follows the errors as
  // a located report (coloured with `color`, even without `locations`) and
  // is Result::run_report as data; and Result::status is the run's.
  bool run = false;
  std::vector<std::string> arguments;
  // With `run`: where what the program prints goes, when the comments go
  // elsewhere (the command line's --run writes its comments to standard
  // error); null: after the comments, as above.
  std::FILE* output_to = nullptr;
  // With `run`: the run ends after this many steps (statements, loop tests
  // and returns run; 0: no limit) with a runtime error at the statement it
  // reached, as --max-steps=N asks.
  uint64_t max_steps = 0;
  // With `run`: lets a signal handler interrupt the run (see RunControl).
  RunControl* run_control = nullptr;
  // Called with Result::program once the translation is complete and before
  // the program runs (only with `run`, only when there is a program), so a
  // caller can keep it whatever becomes of the run: the command line writes
  // output.c there, and a run stopped by a signal still leaves it.
  std::function<void(std::string_view program)> before_run;
  // The parse's syntax tree in Result::syntax_tree, for a front end that
  // reads the program itself (the language server).
  bool syntax_tree = false;
  // A fatal failure's message alone on a line of Result::errors, where no
  // located report gives it, as the command line prints it; false leaves it
  // to Result::diagnostics, for a caller that writes them in a form of its
  // own.
  bool fatal_message = true;
  // When given, the bytes for standard output and standard error are
  // written there as they arise, and Result::comments and Result::errors
  // stay empty.
  std::FILE* comments_to = nullptr;
  std::FILE* errors_to = nullptr;
};

// What --run reports when the program did not run to its end: a runtime
// error (Severity::runtime_error), or why the program was not run
// (Severity::error, its message beginning "program not run: "). The located
// report in Result::errors says the same in text.
struct RunReport {
  Severity severity;
  std::string message;
  SourceSpan span;
  // The note the report ends with, at the report's place; none, or one.
  std::vector<Note> notes;
};

struct Result {
  // The bytes the command line writes to output.c; empty when it writes
  // none (status 2).
  std::string program;
  // The bytes the command line prints on standard output: the diagnostics,
  // each as a C comment.
  std::string comments;
  // The parse tree as a Graphviz graph, which the command line prints after
  // the comments (Options::tree_graph).
  std::string tree;
  // The bytes the command line writes to standard error: located reports,
  // the trace, the message of a fatal failure.
  std::string errors;
  // The command line's exit status: 0 translated; 1 the parse stopped early
  // (the program is incomplete), or a repair under Options::strict; 2 a
  // fatal failure (a translation limit, a scanner failure, exhausted
  // memory), which writes no program.
  //
  // With Options::run: the program's own exit status; 2 when it was not run
  // (the parse stopped early, a C compiler would reject it, or a repair
  // under Options::strict), or when the translation stopped; 3 on a runtime
  // error.
  int status = 0;
  // The translation's status as above, whether or not the program ran.
  int translation_status = 0;
  std::vector<Diagnostic> diagnostics;
  // With Options::run, when the program did not run to its end.
  std::optional<RunReport> run_report;
  // The syntax tree the parse made, up to where it stopped (with
  // Options::syntax_tree, unless the translation ran out of memory).
  std::shared_ptr<const syntax::SyntaxTree> syntax_tree;
};

// Translates `source`; `name` is the file name that located reports give.
Result translate(std::string_view source, const Options& options, std::string_view name);
// The same for a source read from a stream as the parse goes, in constant
// memory however long it is. A read error is a fatal failure.
Result translate(std::FILE* source, const Options& options, std::string_view name);

}  // namespace vostrel
