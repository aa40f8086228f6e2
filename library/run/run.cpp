/*
 * Turns a translation into a finished run: it compiles the C program, lowers it for the register
 * machine, runs it and folds the outcome into an output, an exit status and perhaps a problem. A
 * reason not to run travels as data from preparation to the run, which hands it back before any
 * machine exists. During a run the control holds a pointer to the machine, so that a signal
 * handler can stop it. When a limit or a signal ends the run, the machine's position is mapped
 * back to a source statement for the report.
 */
#include "library/run/run.h"

#include <csignal>

#include "diagnostics/located.h"
#include "parser/engine.h"
#include "translate/function_table.h"
#include "vostrel/vostrel.h"

namespace vostrel {

// An atomic built on a lock could deadlock here: the handler may interrupt the very thread that
// holds the lock.
static_assert(std::atomic<vostrel_run::Machine*>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "RunControl::interrupt runs in a signal handler");

bool RunControl::interrupt(int signal) noexcept {
  if (!expected_.load()) return false;
  // The signal is stored before the machine is loaded, while attach stores the machine before it
  // loads the signal. Whichever side comes second sees the other's store, so no signal falls
  // between them; both may call interrupt on the machine.
  signal_.store(signal);
  if (vostrel_run::Machine* machine = machine_.load()) machine->interrupt();
  return true;
}

// A signal that came before the machine stood ready interrupts it at once.
void RunControl::attach(vostrel_run::Machine* machine) noexcept {
  machine_.store(machine);
  if (machine != nullptr && signal_.load() != 0) machine->interrupt();
}

}  // namespace vostrel

namespace vostrel_run {

using vostrel::quoted;

Prepared prepare_run(const FunctionTable& table, const char* main_name, MainForm form,
                     const syntax::SyntaxTree& tree) {
  Prepared prepared;
  if (tree.result() != kParseAccepted) {
    prepared.problem = RunProblem{false,
                                  tree.last_token(),
                                  "program not run: the parse stopped here, so the C program is "
                                  "incomplete",
                                  {}};
    return prepared;
  }
  Compiled compiled = compile_program(table, main_name, form, tree);
  if (compiled.refusal) {
    prepared.problem =
        RunProblem{false, compiled.refusal->where, "program not run: " + compiled.refusal->message,
                   compiled.refusal->note};
    return prepared;
  }
  // Every path sets either the problem or the program, since run_prepared dereferences the program
  // untested once it finds no problem.
  prepared.program = std::move(compiled.program);
  return prepared;
}

RunResult run_translation(const FunctionTable& table, const char* main_name, MainForm form,
                          const syntax::SyntaxTree& tree, const std::vector<std::string>& arguments,
                          const RunLimits& limits) {
  return run_prepared(prepare_run(table, main_name, form, tree), arguments, limits);
}

RunResult run_prepared(Prepared prepared, const std::vector<std::string>& arguments,
                       const RunLimits& limits) {
  RunResult result;
  if (prepared.problem) {
    result.status = kExitNotRun;
    result.problem = std::move(prepared.problem);
    return result;
  }
  const Program& program = *prepared.program;
  // With no main function to call, the run succeeds with empty output and status 0.
  if (program.main < 0) return result;
  Arguments values = main_arguments(program, arguments);
  if (values.refused) {
    result.output = std::move(values.refused->output);
    result.status = values.refused->status;
    return result;
  }
  // A step limit needs the stop steps; a plain run has none to slow it.
  LoweredProgram lowered =
      lower(program, limits.max_steps > 0 ? Lowering::watched : Lowering::plain);
  Machine machine(program, lowered);
  machine.start(values.values);
  if (limits.max_steps > 0) machine.watch.stop_at = limits.max_steps;
  if (limits.control != nullptr) limits.control->attach(&machine);
  const Machine::Outcome outcome = machine.run();
  // The machine is a local, so the control must let go of it before this function returns; a later
  // signal then finds a null pointer.
  if (limits.control != nullptr) limits.control->attach(nullptr);
  switch (outcome) {
    case Machine::Outcome::halted:
      result.output = std::to_string(machine.value) + "\n";
      break;
    case Machine::Outcome::failed:
      result.status = kExitRuntimeError;
      result.problem = RunProblem{true, machine.error->where, std::move(machine.error->message),
                                  std::move(machine.error->note)};
      break;
    case Machine::Outcome::stopped:
      result.status = kExitRuntimeError;
      result.problem = step_limit_problem(program, machine, limits.max_steps);
      break;
    case Machine::Outcome::interrupted: {
      const int signal = limits.control != nullptr ? limits.control->signal() : SIGINT;
      // Follows the shell's convention for a process ended by a signal: SIGINT, which is 2, gives
      // 130.
      result.status = 128 + signal;
      result.problem = interrupted_problem(program, machine, signal);
      break;
    }
  }
  return result;
}

Whereabouts whereabouts(const Program& program, const Machine& machine) {
  const auto calls = static_cast<size_t>(machine.calls_end() - machine.calls_begin());
  const int32_t function = machine.function_of(machine.step());
  // The step belongs to no function once main has returned, so main is named with no stop point.
  if (function < 0) return {program.main, -1, calls};
  const CompiledFunction& compiled = program.functions[static_cast<size_t>(function)];
  // Steps number the lowered code, but stop_of is indexed by compiled instruction, so the step is
  // first mapped back to the instruction it came from.
  const int32_t origin = machine.origin_of(function, machine.step());
  return {function, compiled.stop_of[static_cast<size_t>(origin)], calls};
}

namespace {

std::string place_text(const SourceSpan& span) {
  return std::to_string(span.line) + ":" + std::to_string(span.column);
}

// "it was in the loop at 7:3", at the statement it was at, and the
// function and the calls under way in the note.
RunProblem where_it_was(const Program& program, const Machine& machine, std::string message) {
  const Whereabouts where = whereabouts(program, machine);
  const CompiledFunction& function = program.functions[static_cast<size_t>(where.function)];
  const StopPoint* stop =
      where.stop >= 0 ? &function.stops[static_cast<size_t>(where.stop)] : nullptr;
  // A stop's loop is itself an index into the same stops, that of the loop's test, whose span
  // covers the whole loop; its start is what gets printed.
  const StopPoint* loop = stop != nullptr && stop->loop >= 0
                              ? &function.stops[static_cast<size_t>(stop->loop)]
                              : nullptr;
  message +=
      loop != nullptr ? "; it was in the loop at " + place_text(loop->span) : "; it was in no loop";
  std::string note = "in " + quoted(function.name) + ", " + std::to_string(where.calls) +
                     (where.calls == 1 ? " call deep" : " calls deep");
  // Without a stop point the report falls back to the start of the source.
  const SourceSpan at = stop != nullptr ? stop->span : kStartOfSource;
  return {true, at, std::move(message), std::move(note)};
}

std::string signal_name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace

// The count printed is the limit passed in, not one read from the machine: a limit of 1000 gives
// "the program ran 1000 steps without finishing".
RunProblem step_limit_problem(const Program& program, const Machine& machine, uint64_t steps) {
  return where_it_was(program, machine,
                      "the program ran " + std::to_string(steps) + " steps without finishing");
}

RunProblem interrupted_problem(const Program& program, const Machine& machine, int signal) {
  return where_it_was(program, machine, "the program was interrupted by " + signal_name(signal));
}

std::string located_text(const RunProblem& problem, const SourceLines& lines,
                         const vostrel::LocatedStyle& style) {
  using vostrel::Severity;
  std::string text;
  vostrel::append_located(
      text, style, problem.at_run_time ? Severity::runtime_error : Severity::error, problem.where,
      problem.message, problem.note, lines.line_of(problem.where));
  return text;
}

}  // namespace vostrel_run
