// Watching a program run: a step debugger on the machine that --run uses.
// A session translates one source, compiles it as --run does and runs it a
// statement at a time under the caller's control. Every stop says where the
// program is (the statement, and the line of output.c it became), the calls
// under way with their parameters and variables, and what the program has
// printed so far.
//
//   vostrel::DebugSession session(source, options, "prog.src", {"5"});
//   if (!session.runnable()) report(session.translation().run_report);
//   session.set_breakpoints({7});
//   for (const vostrel::Stop* stop = &session.resume(vostrel::Motion::continue_);
//        stop->reason != vostrel::StopReason::exited; stop = &session.resume(...)) ...
//
// A session is one object and owns everything its run holds, so sessions
// may run side by side in threads; only pause() may be called from another
// thread than the one that drives the session.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vostrel/vostrel.h"

namespace vostrel {

// The steps (statements, loop tests and returns run) after which a run
// that no one watches is ended as too long: the playground's limit for a
// run started with no step limit of its own. The command line has none
// unless --max-steps gives one.
inline constexpr uint64_t kDefaultMaxSteps = 100'000'000;

// A parameter or variable of a frame. A variable that no assignment has set
// has no value (C would read an indeterminate one); a parameter always has
// one.
struct Variable {
  std::string name;
  bool parameter = false;
  std::optional<int64_t> value;
  // Set or changed by the motion that led to this stop.
  bool changed = false;
};

// One call under way.
struct Frame {
  std::string function;
  // Where the caller called it; for the main function, the header's name
  // (the wrapper's call).
  SourceSpan call_site;
  // The statement the frame is at: the next to run in the innermost frame,
  // the call it waits on in the others.
  SourceSpan statement;
  int32_t output_line = 0;  // that statement's first line in output.c; 0 none
  // The innermost `while` around the statement, when there is one.
  std::optional<SourceSpan> loop;
  // Parameters in source order, then variables in declaration order.
  std::vector<Variable> variables;
};

enum class StopReason {
  entry,          // before the main function's first statement
  step,           // a step, step over or step out ended
  breakpoint,     // a statement with a breakpoint is next
  pause,          // pause() was called while the program ran
  budget,         // the statements a motion was allowed ran out (resume's `budget`)
  step_limit,     // the step limit ran out: the program ran too long; an error
  runtime_error,  // the statement failed: `error` says how; the run is over
  exited,         // the program finished: `status`, and everything in `output`
  stopped,        // stop() ended the run
};

struct Stop {
  StopReason reason = StopReason::entry;
  // Innermost first; empty once the run is over, except after a runtime
  // error or a step limit, which keep the stack where it failed.
  std::vector<Frame> stack;
  std::string output;              // what the program printed so far
  int status = 0;                  // with `exited`: the program's exit status
  std::optional<RunReport> error;  // with `runtime_error` or `step_limit`
  uint64_t steps = 0;              // the statements run so far
  // How many stops back step_back() can still go from here.
  size_t history = 0;
};

enum class Motion {
  step_in,           // to the next statement, into a call
  step_over,         // to the next statement of this frame or of a caller
  step_out,          // to the caller's next statement after this call returns
  continue_,         // to the next breakpoint, or the end
  step_back,         // back to the stop before this one (within the history)
  reverse_continue,  // back to the last breakpoint, or as far as the history goes
};

class DebugSession {
 public:
  // The most stops a session can walk back: the stops before these are
  // forgotten as the program goes on. A stop is a statement, a loop test
  // or a return about to run, so step_back goes back one of them, into a
  // call that had just returned if need be.
  //
  // The history takes no memory (its cap is 0 bytes, whatever the depth of
  // the calls): stepping back runs the program again from its start to the
  // stop wanted. The programs are deterministic (their arguments are their
  // only input), so the run again reaches the same state; a snapshot per
  // stop would instead copy the stack of every statement run, while
  // continue goes on, for the few stops a reader walks back. A step back
  // costs the steps before it at the watched machine's speed.
  static constexpr size_t kHistory = 10000;

  // Translates `source` as translate() does (options.run is implied; its
  // arguments are `arguments`), then stops at the entry when the program
  // can run.
  DebugSession(std::string_view source, const Options& options, std::string_view name,
               std::vector<std::string> arguments);
  ~DebugSession();
  DebugSession(const DebugSession&) = delete;
  DebugSession& operator=(const DebugSession&) = delete;

  // The translation, as translate() gives it without running; when the
  // program cannot run, translation().run_report says why.
  const Result& translation() const;
  bool runnable() const;

  // Breakpoints at source lines; a line without a statement moves to the
  // next line that has one. Returns, per line asked, the line it is set at,
  // or 0 when no statement follows.
  std::vector<int32_t> set_breakpoints(const std::vector<int32_t>& lines);

  // Goes on as `motion` says, at most `budget` statements (0: no limit),
  // and gives where it stopped. After the run is over it stays where it is.
  const Stop& resume(Motion motion, uint64_t budget = 0);
  // Runs to the next statement at `line` (moved as a breakpoint is).
  const Stop& run_to(int32_t line, uint64_t budget = 0);
  // The run ends as stop() ends it after at most `steps` statements (0: no
  // limit); the stop's error words it as --max-steps does.
  void set_step_limit(uint64_t steps);
  // From any thread: the running motion stops at the next statement with
  // StopReason::pause.
  void pause();
  // Ends the run where it is.
  const Stop& stop();
  const Stop& current() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vostrel
