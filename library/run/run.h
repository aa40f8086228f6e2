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

#include "library/run/machine.h"
#include "library/run/positions.h"
#include "library/run/program.h"

struct FunctionTable;
namespace vostrel {
struct LocatedStyle;
class RunControl;
}  // namespace vostrel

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

// The program compiled, or why it is not run.
struct Prepared {
  std::optional<Program> program;
  std::optional<RunProblem> problem;
};
Prepared prepare_run(const FunctionTable& table, const char* main_name, MainForm form,
                     const syntax::SyntaxTree& tree);

// What a run may meet besides the program: a step limit (0: none), and a
// control that a signal handler interrupts it through.
struct RunLimits {
  uint64_t max_steps = 0;
  vostrel::RunControl* control = nullptr;
};

RunResult run_translation(const FunctionTable& table, const char* main_name, MainForm form,
                          const syntax::SyntaxTree& tree, const std::vector<std::string>& arguments,
                          const RunLimits& limits = {});
// The same from the program prepare_run gave, or the problem it found.
RunResult run_prepared(Prepared prepared, const std::vector<std::string>& arguments,
                       const RunLimits& limits = {});

// Where a machine that has not finished stands: the function, the stop
// point of the statement it is at (-1 when it is past the main function's
// return), and the calls under way, the main function's counted.
struct Whereabouts {
  int32_t function;
  int32_t stop;
  size_t calls;
};
Whereabouts whereabouts(const Program& program, const Machine& machine);

// The reports of a run that a step limit or a signal ended, at the
// statement it was at: "the program ran N steps without finishing; it was
// in the loop at 7:3", "the program was interrupted by SIGINT; ...".
RunProblem step_limit_problem(const Program& program, const Machine& machine, uint64_t steps);
RunProblem interrupted_problem(const Program& program, const Machine& machine, int signal);

// The problem as the located reports print it: "FILE:LINE:COLUMN: runtime
// error: ..." or "...: error: program not run: ...", the source line with
// its caret (from `lines`), and the note. `style` gives the file name and the colours.
std::string located_text(const RunProblem& problem, const SourceLines& lines,
                         const vostrel::LocatedStyle& style);

}  // namespace vostrel_run
