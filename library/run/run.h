// Running a translation: the entry point that the command line's --run and
// the library's callers use. Given what a translation left (its function
// table, the header's main name and its syntax tree), it
// compiles the C program and runs it as the C program's build would run
// with `arguments`: what it prints, its exit status. A translation whose C
// a compiler would reject, or whose parse stopped early, is not run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "library/run/positions.h"
#include "library/run/program.h"

struct FunctionTable;
namespace vostrel {
struct LocatedStyle;
}

namespace vostrel_run {

// Exit statuses of a run beyond the program's own.
inline constexpr int kExitNotRun = 2;
inline constexpr int kExitRuntimeError = 3;

struct RunProblem {
  bool at_run_time;  // a runtime error, else a reason not to run
  SourceSpan where;
  std::string message;
  std::string note;
};

struct RunResult {
  std::string output;  // what the program printed
  int status = 0;      // the program's exit status, or one of the two above
  std::optional<RunProblem> problem;
};

RunResult run_translation(const FunctionTable& table, const char* main_name, MainForm form,
                          const syntax::SyntaxTree& tree,
                          const std::vector<std::string>& arguments);

// The problem as the located reports print it: "FILE:LINE:COLUMN: runtime
// error: ..." or "...: error: program not run: ...", the source line with
// its caret (from `lines`), and the note. `style` gives the file name and the colours.
std::string located_text(const RunProblem& problem, const SourceLines& lines,
                         const vostrel::LocatedStyle& style);

}  // namespace vostrel_run
