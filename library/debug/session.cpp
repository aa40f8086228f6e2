// A debugging session drives the machine that --run uses, lowered with its
// stop steps (lowering.h), from one stop to the next: the motion becomes
// the machine's Watch (a step count, a depth of calls, the breakpoints),
// the machine runs until its watch stops it, and the stop is read off its
// frames. The session keeps no history: a step back starts the machine
// again and runs it to the stop before (debug.h says why).
#include <algorithm>
#include <limits>
#include <utility>

#include "library/kept_translation.h"
#include "library/run/lowering.h"
#include "library/run/machine.h"
#include "library/run/run.h"
#include "vostrel/debug.h"

namespace vostrel {

using vostrel_run::Machine;

namespace {

RunReport report_of(const vostrel_run::RunProblem& problem) {
  RunReport report{Severity::runtime_error, problem.message, problem.where, {}};
  if (!problem.note.empty()) report.notes.push_back({problem.note, problem.where});
  return report;
}

// A call under way as the machine holds it: the function, its step (the
// call it waits on, in a caller) and its frame.
struct Call {
  int32_t function;
  const vostrel_run::Step* step;
  const int64_t* frame;
};

}  // namespace

struct DebugSession::State {
  KeptTranslation kept;
  std::optional<vostrel_run::LoweredProgram> lowered;
  std::unique_ptr<Machine> machine;
  std::vector<int64_t> arguments;
  std::vector<char> breaks;  // the caller's breakpoints, per stop point of the program
  uint64_t step_limit = 0;
  uint64_t horizon = 0;  // the furthest step reached
  bool over = false;
  Stop stop;
  // A motion that its budget cut short goes on to its own end when resumed.
  Motion motion = Motion::step_in;
  int64_t depth = -1;
  uint64_t target = 0;  // step_in's: the step count it stops at

  const vostrel_run::Program& program() const { return *kept.program; }
  uint64_t oldest() const { return horizon > kHistory ? horizon - kHistory : 0; }

  std::vector<Call> calls() const;
  Frame frame_of(const Call& call, const SourceSpan& call_site) const;
  void read_stop(StopReason reason);
  void go_to(uint64_t steps);
  const Stop& run(Motion motion, uint64_t budget, const std::vector<char>& extra);
  const Stop& reverse_continue();
  bool at_break() const;
  std::vector<int32_t> stops_at_line(int32_t line, int32_t& at) const;
};

std::vector<Call> DebugSession::State::calls() const {
  std::vector<Call> calls;
  calls.push_back({machine->function_of(machine->step()), machine->step(), machine->frame()});
  // The first return is the run's own, from the machine's steps.
  for (const vostrel_run::Return* r = machine->calls_end(); --r != machine->calls_begin();)
    calls.push_back({machine->function_of(r->resume - 1), r->resume - 1, r->frame});
  return calls;
}

Frame DebugSession::State::frame_of(const Call& call, const SourceSpan& call_site) const {
  const vostrel_run::CompiledFunction& function =
      program().functions[static_cast<size_t>(call.function)];
  Frame frame;
  frame.function = function.name;
  frame.call_site = call_site;
  const int32_t origin = machine->origin_of(call.function, call.step);
  const int32_t index = function.stop_of[static_cast<size_t>(origin)];
  const vostrel_run::StopPoint& stop = function.stops[static_cast<size_t>(index)];
  frame.statement = stop.span;
  frame.output_line =
      kept.output_lines[static_cast<size_t>(call.function)][static_cast<size_t>(index)];
  if (stop.loop >= 0) frame.loop = function.stops[static_cast<size_t>(stop.loop)].span;
  for (size_t slot = 0; slot < function.slot_names.size(); ++slot) {
    Variable variable{function.slot_names[slot], static_cast<int32_t>(slot) < function.param_count,
                      std::nullopt, false};
    if (call.frame[slot] != vostrel_run::kUnset) variable.value = call.frame[slot];
    frame.variables.push_back(std::move(variable));
  }
  return frame;
}

// The stop where the machine stands, its variables marked changed against
// the stop before (a frame that was not there: every value it holds).
void DebugSession::State::read_stop(StopReason reason) {
  Stop next;
  next.reason = reason;
  next.steps = machine->steps;
  horizon = std::max(horizon, next.steps);
  next.history = static_cast<size_t>(next.steps - std::min(next.steps, oldest()));
  const std::vector<Call> under_way = calls();
  for (size_t k = 0; k < under_way.size(); ++k) {
    SourceSpan site = kept.header;
    if (k + 1 < under_way.size()) {
      const Call& caller = under_way[k + 1];
      const vostrel_run::CompiledFunction& function =
          program().functions[static_cast<size_t>(caller.function)];
      site =
          function.places[static_cast<size_t>(machine->origin_of(caller.function, caller.step))].at;
    }
    next.stack.push_back(frame_of(under_way[k], site));
  }
  const size_t depth = next.stack.size(), before = stop.stack.size();
  for (size_t k = 0; k < depth; ++k) {
    Frame& frame = next.stack[depth - 1 - k];
    const Frame* old = k < before ? &stop.stack[before - 1 - k] : nullptr;
    if (old != nullptr && old->function != frame.function) old = nullptr;
    for (size_t v = 0; v < frame.variables.size(); ++v) {
      Variable& variable = frame.variables[v];
      variable.changed =
          old != nullptr ? old->variables[v].value != variable.value : variable.value.has_value();
    }
  }
  stop = std::move(next);
}

// Starts the run again and goes to the stop after `steps` statements.
void DebugSession::State::go_to(uint64_t steps) {
  machine->start(arguments);
  std::fill(machine->watch.breaks.begin(), machine->watch.breaks.end(), 0);
  machine->watch.depth = -1;
  machine->watch.stop_at = steps;
  machine->run();
  over = false;
}

bool DebugSession::State::at_break() const {
  const vostrel_run::Step* step = machine->step();
  return step->kind == vostrel_run::Kind::stop && breaks[static_cast<size_t>(step->b)] != 0;
}

const Stop& DebugSession::State::run(Motion asked, uint64_t budget,
                                     const std::vector<char>& extra) {
  const auto calls_now = static_cast<int64_t>(machine->calls_end() - machine->calls_begin());
  if (stop.reason != StopReason::budget || asked != motion) {
    motion = asked;
    depth = asked == Motion::step_over ? calls_now : asked == Motion::step_out ? calls_now - 1 : -1;
    target = asked == Motion::step_in ? machine->steps + 1 : 0;
  }
  const uint64_t now = machine->steps;
  if (step_limit > 0 && now >= step_limit) {
    over = true;
    read_stop(StopReason::step_limit);
    stop.error = report_of(vostrel_run::step_limit_problem(program(), *machine, step_limit));
    return stop;
  }
  uint64_t stop_at = std::numeric_limits<uint64_t>::max();
  if (target > 0) stop_at = target;
  if (budget > 0) stop_at = std::min(stop_at, now + budget);
  if (step_limit > 0) stop_at = std::min(stop_at, step_limit);
  vostrel_run::Watch& watch = machine->watch;
  for (size_t k = 0; k < breaks.size(); ++k)
    watch.breaks[k] = static_cast<char>(breaks[k] != 0 || (k < extra.size() && extra[k] != 0));
  watch.depth = depth;
  watch.stop_at = stop_at;
  const Machine::Outcome outcome = machine->run();
  const bool paused = watch.pause.exchange(false);
  switch (outcome) {
    case Machine::Outcome::halted:
      over = true;
      horizon = std::max(horizon, machine->steps);
      stop.reason = StopReason::exited;
      stop.stack.clear();
      stop.output = std::to_string(machine->value) + "\n";
      stop.steps = machine->steps;
      stop.history = static_cast<size_t>(stop.steps - std::min(stop.steps, oldest()));
      return stop;
    case Machine::Outcome::failed:
      over = true;
      read_stop(StopReason::runtime_error);
      stop.error =
          report_of({true, machine->error->where, machine->error->message, machine->error->note});
      return stop;
    case Machine::Outcome::interrupted:
    case Machine::Outcome::stopped:
      break;
  }
  const uint64_t steps = machine->steps;
  const int64_t calls = machine->calls_end() - machine->calls_begin();
  StopReason reason = StopReason::budget;
  if (step_limit > 0 && steps == step_limit) {
    over = true;
    read_stop(StopReason::step_limit);
    stop.error = report_of(vostrel_run::step_limit_problem(program(), *machine, step_limit));
    return stop;
  }
  if ((target > 0 && steps == target) || (depth >= 0 && calls <= depth))
    reason = StopReason::step;
  else if (at_break())
    reason = StopReason::breakpoint;
  else if (machine->step()->kind == vostrel_run::Kind::stop && !extra.empty() &&
           extra[static_cast<size_t>(machine->step()->b)] != 0)
    reason = StopReason::step;
  else if (paused)
    reason = StopReason::pause;
  read_stop(reason);
  return stop;
}

// Back to the last stop at a breakpoint within the history, else to the
// oldest stop it keeps: one run to the oldest, one through the history that
// notes each breakpoint met, one to the last of them.
const Stop& DebugSession::State::reverse_continue() {
  const uint64_t now = machine->steps, first = oldest();
  if (now <= first) return stop;
  std::optional<uint64_t> last;
  go_to(first);
  while (machine->steps < now) {
    if (at_break()) last = machine->steps;
    vostrel_run::Watch& watch = machine->watch;
    watch.breaks = breaks;
    watch.stop_at = now;
    if (machine->run() != Machine::Outcome::stopped) break;
  }
  go_to(last.value_or(first));
  read_stop(last ? StopReason::breakpoint : first == 0 ? StopReason::entry : StopReason::step);
  return stop;
}

// The stop points at the first line from `line` on that has one: those of
// its first statement (a loop has one, its test). `at` is that line, 0 none.
std::vector<int32_t> DebugSession::State::stops_at_line(int32_t line, int32_t& at) const {
  at = 0;
  int64_t best_line = std::numeric_limits<int64_t>::max(), best_offset = 0;
  const vostrel_run::LoweredProgram& all = *lowered;
  for (const vostrel_run::StopRef& ref : all.stops) {
    const SourceSpan& span = program()
                                 .functions[static_cast<size_t>(ref.function)]
                                 .stops[static_cast<size_t>(ref.stop)]
                                 .span;
    if (span.line < line) continue;
    if (span.line < best_line || (span.line == best_line && span.offset < best_offset))
      best_line = span.line, best_offset = span.offset;
  }
  std::vector<int32_t> found;
  if (best_line == std::numeric_limits<int64_t>::max()) return found;
  at = static_cast<int32_t>(best_line);
  for (size_t k = 0; k < all.stops.size(); ++k) {
    const vostrel_run::StopRef& ref = all.stops[k];
    const SourceSpan& span = program()
                                 .functions[static_cast<size_t>(ref.function)]
                                 .stops[static_cast<size_t>(ref.stop)]
                                 .span;
    if (span.line == best_line && span.offset == best_offset)
      found.push_back(static_cast<int32_t>(k));
  }
  return found;
}

DebugSession::DebugSession(std::string_view source, const Options& options, std::string_view name,
                           std::vector<std::string> arguments)
    : state_(std::make_unique<State>()) {
  Options asked = options;
  asked.arguments = arguments;
  asked.comments_to = nullptr;
  asked.errors_to = nullptr;
  asked.output_to = nullptr;
  asked.before_run = nullptr;
  state_->kept = translate_kept(source, asked, name);
  State& s = *state_;
  if (!s.kept.program) {
    s.over = true;
    s.stop.reason = StopReason::stopped;
    return;
  }
  const vostrel_run::Program& program = *s.kept.program;
  s.lowered = vostrel_run::lower(program, vostrel_run::Lowering::watched);
  s.machine = std::make_unique<Machine>(program, *s.lowered);
  s.breaks.assign(s.lowered->stops.size(), 0);
  vostrel_run::Arguments values = vostrel_run::main_arguments(program, arguments);
  if (program.main < 0 || values.refused) {
    // What the wrapper does without a main function to call, or with the
    // wrong number of arguments: it prints its message, if any, and ends.
    s.over = true;
    s.stop.reason = StopReason::exited;
    if (values.refused) {
      s.stop.output = values.refused->output;
      s.stop.status = values.refused->status;
    }
    return;
  }
  s.arguments = std::move(values.values);
  s.go_to(0);
  s.read_stop(StopReason::entry);
}

DebugSession::~DebugSession() = default;

const Result& DebugSession::translation() const {
  return state_->kept.result;
}

bool DebugSession::runnable() const {
  return state_->kept.program.has_value();
}

std::vector<int32_t> DebugSession::set_breakpoints(const std::vector<int32_t>& lines) {
  State& s = *state_;
  std::vector<int32_t> set;
  std::fill(s.breaks.begin(), s.breaks.end(), 0);
  for (const int32_t line : lines) {
    int32_t at = 0;
    if (s.lowered)
      for (const int32_t stop : s.stops_at_line(line, at)) s.breaks[static_cast<size_t>(stop)] = 1;
    set.push_back(at);
  }
  return set;
}

const Stop& DebugSession::resume(Motion motion, uint64_t budget) {
  State& s = *state_;
  if (!s.machine || s.stop.reason == StopReason::stopped) return s.stop;
  if (motion == Motion::step_back) {
    if (s.stop.history == 0) return s.stop;
    s.go_to(s.stop.steps - 1);
    s.read_stop(s.machine->steps == 0 ? StopReason::entry : StopReason::step);
    return s.stop;
  }
  if (motion == Motion::reverse_continue) return s.reverse_continue();
  if (s.over) return s.stop;
  return s.run(motion, budget, {});
}

const Stop& DebugSession::run_to(int32_t line, uint64_t budget) {
  State& s = *state_;
  if (!s.machine || s.over) return s.stop;
  std::vector<char> extra(s.breaks.size(), 0);
  int32_t at = 0;
  for (const int32_t stop : s.stops_at_line(line, at)) extra[static_cast<size_t>(stop)] = 1;
  return s.run(Motion::continue_, budget, extra);
}

void DebugSession::set_step_limit(uint64_t steps) {
  state_->step_limit = steps;
}

void DebugSession::pause() {
  if (state_->machine) state_->machine->watch.pause.store(true);
}

const Stop& DebugSession::stop() {
  State& s = *state_;
  if (!s.machine || s.over) return s.stop;
  s.over = true;
  s.stop.reason = StopReason::stopped;
  s.stop.stack.clear();
  s.stop.history = 0;
  return s.stop;
}

const Stop& DebugSession::current() const {
  return state_->stop;
}

}  // namespace vostrel
