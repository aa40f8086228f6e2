// The dispatch loop runs the lowered steps (lowering.h) with one frame
// pointer and one step pointer. A call puts the callee's frame right after
// the caller's on one value stack and writes its arguments (the callee's
// first steps set what it may read before writing), so no native recursion
// takes place however deep the program's calls go, and nothing is allocated
// while the stacks are large enough.
//
// A step only finds that something fails. The report is worded from the
// Program's instruction that the step stands for (`explain`), read as the
// Program says: the same checks in the same order, the same places.
#include "library/run/machine.h"

#include <algorithm>
#include <cstdlib>

#include "diagnostics/located.h"

namespace vostrel_run {

using vostrel::quoted;

namespace {

RuntimeError unset(const CompiledFunction& function, int32_t slot, const SourceSpan& where) {
  const std::string& name = function.slot_names[static_cast<size_t>(slot)];
  std::string message = "variable ";
  message.append(quoted(name)).append(" is read before any assignment sets it");
  std::string note = quoted(name);
  note.append(" is a variable of ").append(quoted(function.name));
  note.append("; C would read an indeterminate value");
  return {where, std::move(message), std::move(note)};
}

RuntimeError overflow(const SourceSpan& where, int64_t x, char op, int64_t y, const char* type) {
  std::string message = "signed integer overflow: ";
  message.append(std::to_string(x)).append(" ").append(1, op).append(" ");
  message.append(std::to_string(y)).append(" cannot be represented in type ");
  message.append(quoted(type));
  return {where, std::move(message), {}};
}

// What an arithmetic instruction reports on x and y: whether the result
// leaves its type (int operands are ints, so their exact result fits
// int64_t), the operator's sign and the type. No default: a new operation
// says here what it computes.
struct Outcome {
  bool leaves = false;
  char sign = 0;
  const char* type = "int";
};

Outcome arithmetic(Op op, int64_t x, int64_t y) {
  int64_t r = 0;
  switch (op) {
    case Op::add:
      return {x + y != static_cast<int32_t>(x + y), '+', "int"};
    case Op::sub:
      return {x - y != static_cast<int32_t>(x - y), '-', "int"};
    case Op::mul:
      return {x * y != static_cast<int32_t>(x * y), '*', "int"};
    case Op::add_long:
      return {__builtin_add_overflow(x, y, &r), '+', "long"};
    case Op::sub_long:
      return {__builtin_sub_overflow(x, y, &r), '-', "long"};
    case Op::mul_long:
      return {__builtin_mul_overflow(x, y, &r), '*', "long"};
    case Op::move:
    case Op::truncate:
    case Op::jump:
    case Op::jump_lt:
    case Op::jump_le:
    case Op::jump_gt:
    case Op::jump_ge:
    case Op::jump_eq:
    case Op::jump_ne:
    case Op::call:
    case Op::ret:
      break;
  }
  return {};
}

// The error of instruction `index` of `function`, run on `frame` at call
// depth `depth`, found as the instruction finds it.
RuntimeError explain(const Program& program, const LoweredFunction& function, int32_t index,
                     const int64_t* frame, size_t depth) {
  const CompiledFunction& source = *function.source;
  const Instruction& in = source.code[static_cast<size_t>(index)];
  const InstructionPlace& place = source.places[static_cast<size_t>(index)];
  // A slot holding kUnset is unset when it is a variable; a temporary of
  // type long may hold that value too.
  std::optional<RuntimeError> error;
  auto read = [&](int32_t slot, const SourceSpan& where) {
    const int64_t value = slot_value(function, frame, slot);
    if (!error && value == kUnset && slot >= source.param_count &&
        slot < static_cast<int32_t>(source.slot_names.size()))
      error = unset(source, slot, where);
    return value;
  };
  switch (shape_of(in.op)) {
    case OpShape::jump:
      break;
    case OpShape::move:
      read(in.b, place.reads[0]);
      break;
    case OpShape::arithmetic: {
      const int64_t x = read(in.b, place.reads[0]), y = read(in.c, place.reads[1]);
      // An unset operand holds kUnset, whose product would leave even int64_t:
      // the read is the error, and nothing is computed with it.
      if (error) break;
      const Outcome outcome = arithmetic(in.op, x, y);
      if (outcome.leaves) error = overflow(place.at, x, outcome.sign, y, outcome.type);
      break;
    }
    case OpShape::compare:
      read(in.b, place.reads[0]);
      read(in.c, place.reads[1]);
      break;
    case OpShape::call: {
      if (depth + 1 >= static_cast<size_t>(kMaxCallDepth))
        return {place.at, "call depth exceeds " + std::to_string(kMaxCallDepth) + " calls",
                "C would overflow its stack and crash"};
      const CompiledFunction& callee = program.functions[static_cast<size_t>(in.b)];
      for (int32_t k = 0; k < callee.param_count; ++k)
        read(program.arguments[static_cast<size_t>(in.c + k)],
             program.argument_places[static_cast<size_t>(in.c + k)]);
      break;
    }
    case OpShape::ret:
      read(in.a, place.reads[0]);
      break;
  }
  if (error) return std::move(*error);
  return {place.at, "the machine stopped where the program cannot fail", {}};
}

// A constant of a `load` step, from its two halves.
int64_t joined(int32_t high, int32_t low) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 |
                              static_cast<uint32_t>(low));
}

// Where GCC and Clang take the address of a label (the WebAssembly build's
// too), each step ends in its own jump to the next step's code, which the
// processor predicts per step; elsewhere one switch dispatches.
#if defined(__GNUC__)
#define VOSTREL_THREADED 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#else
#define VOSTREL_THREADED 0
#endif

}  // namespace

void Stacks::renew() {
  last_frame = values.data() + (values.size() - largest_frame);
  full = returns.data() + returns.size();
}

bool Stacks::make_room(int64_t*& s, int64_t*& frame, Return*& top) {
  const auto calls = static_cast<size_t>(top - returns.data());
  if (calls >= static_cast<size_t>(kMaxCallDepth)) return false;
  if (calls == returns.size()) {
    returns.resize(std::min(2 * calls, static_cast<size_t>(kMaxCallDepth)));
    top = returns.data() + calls;
  }
  int64_t* const old = values.data();
  const auto needed = static_cast<size_t>(frame - old) + largest_frame;
  if (needed > values.size()) {
    values.resize(needed + needed / 2);
    for (Return* back = returns.data(); back != top; ++back)
      back->frame = values.data() + (back->frame - old);
    s = values.data() + (s - old);
    frame = values.data() + (frame - old);
  }
  renew();
  return true;
}

// The machine's own two steps: a call whose value goes to slot 0 of the
// bottom frame, and the halt after it that gives that value back.
Machine::Machine(const Program& program, LoweredProgram& lowered)
    : program_(program),
      lowered_(lowered),
      boot_{{nullptr, nullptr, Kind::call, 0, 0, 0, 0, 0},
            {nullptr, nullptr, Kind::halt, 0, 0, 0, 0, 0}} {
  watch.breaks.assign(lowered.stops.size(), 0);
}

void Machine::start(const std::vector<int64_t>& arguments) {
  if (!set_up_) dispatch(true);
  stacks_.largest_frame = static_cast<size_t>(lowered_.largest_frame);
  stacks_.values.assign(1 + stacks_.largest_frame + 256, 0);
  stacks_.returns.assign(64, {});
  stacks_.renew();
  s_ = stacks_.values.data() + 1;
  for (size_t k = 0; k < arguments.size(); ++k) s_[k] = arguments[k];
  top_ = stacks_.returns.data();
  *top_++ = {boot_ + 1, stacks_.values.data()};
  pc_ = lowered_.functions[static_cast<size_t>(program_.main)].code.data();
  steps = 0;
  at_stop_ = false;
  error.reset();
}

Machine::Outcome Machine::run() {
  if (at_stop_) {
    ++pc_;
    ++steps;
    at_stop_ = false;
  }
  return dispatch(false);
}

void Machine::interrupt() noexcept {
  const void* const to = interrupted_.load(std::memory_order_relaxed);
  if (to == nullptr) return;
  for (LoweredFunction& function : lowered_.functions)
    for (Step& step : function.code) __atomic_store_n(&step.start, to, __ATOMIC_RELAXED);
  for (Step& step : boot_) __atomic_store_n(&step.start, to, __ATOMIC_RELAXED);
}

int32_t Machine::function_of(const Step* step) const {
  for (size_t k = 0; k < lowered_.functions.size(); ++k) {
    const std::vector<Step>& code = lowered_.functions[k].code;
    if (step >= code.data() && step < code.data() + code.size()) return static_cast<int32_t>(k);
  }
  return -1;
}

int32_t Machine::origin_of(int32_t function, const Step* step) const {
  const LoweredFunction& lowered = lowered_.functions[static_cast<size_t>(function)];
  return lowered.origins[static_cast<size_t>(step - lowered.code.data())];
}

// The step's code is reached through its `start`, read atomically (a plain
// load all the same) since interrupt() may rewrite it from a signal handler.
Machine::Outcome Machine::dispatch(bool set_up_only) {
#if VOSTREL_THREADED
#define VOSTREL_START(name) &&step_##name,
  static const void* const kStarts[] = {VOSTREL_STEP_KINDS(VOSTREL_START)};
#undef VOSTREL_START
  if (set_up_only) {
    for (LoweredFunction& function : lowered_.functions)
      for (Step& step : function.code) step.start = kStarts[static_cast<size_t>(step.kind)];
    for (Step& step : boot_) step.start = kStarts[static_cast<size_t>(step.kind)];
    interrupted_.store(&&interrupted, std::memory_order_relaxed);
    set_up_ = true;
    return Outcome::stopped;
  }
#else
  if (set_up_only) {
    set_up_ = true;
    return Outcome::stopped;
  }
#endif
  // The frame, the step and the top of the returns live in registers all
  // along; a call reaches the rest through `stacks_`.
  int64_t* s = s_;
  const Step* pc = pc_;
  Return* top = top_;
  Stacks& stacks = stacks_;
  const int32_t* const argument_slots = lowered_.arguments.data();

#if VOSTREL_THREADED
#define STEP(name) step_##name:
#define NEXT goto* __atomic_load_n(&pc->start, __ATOMIC_RELAXED)
  NEXT;
  {
#else
#define STEP(name) case Kind::name:
#define NEXT goto dispatch
dispatch:
  switch (pc->kind) {
#endif
    STEP(move) {
      s[pc->a] = s[pc->b];
      ++pc;
      NEXT;
    }
    STEP(load) {
      s[pc->a] = joined(pc->b, pc->c);
      ++pc;
      NEXT;
    }
    STEP(truncate) {
      s[pc->a] = static_cast<int32_t>(s[pc->b]);
      ++pc;
      NEXT;
    }
    STEP(check) {
      if (s[pc->b] == kUnset) goto fail;
      ++pc;
      NEXT;
    }
    // The operands of int arithmetic are ints, so it is done in int, where
    // the processor's overflow flag is the check.
#define INT_STEP(name, checked_operation, y)                                 \
  STEP(name) {                                                               \
    int32_t r;                                                               \
    if (checked_operation(static_cast<int32_t>(s[pc->b]), y, &r)) goto fail; \
    s[pc->a] = r;                                                            \
    ++pc;                                                                    \
    NEXT;                                                                    \
  }
    INT_STEP(add, __builtin_add_overflow, static_cast<int32_t>(s[pc->c]))
    INT_STEP(sub, __builtin_sub_overflow, static_cast<int32_t>(s[pc->c]))
    INT_STEP(mul, __builtin_mul_overflow, static_cast<int32_t>(s[pc->c]))
    INT_STEP(add_k, __builtin_add_overflow, pc->c)
    INT_STEP(mul_k, __builtin_mul_overflow, pc->c)
#undef INT_STEP
#define LONG_STEP(name, checked_operation)                    \
  STEP(name) {                                                \
    int64_t r;                                                \
    if (checked_operation(s[pc->b], s[pc->c], &r)) goto fail; \
    s[pc->a] = r;                                             \
    ++pc;                                                     \
    NEXT;                                                     \
  }
    LONG_STEP(add_long, __builtin_add_overflow)
    LONG_STEP(sub_long, __builtin_sub_overflow)
    LONG_STEP(mul_long, __builtin_mul_overflow)
#undef LONG_STEP
    STEP(jump) {
      pc = pc->target;
      NEXT;
    }
    // Going back, the next pass waits on the load of `target`, unless the
    // loop's body is one step: then the step before is known at once, and
    // the test of `to` that picks it is predicted, not waited on. A loop
    // whose whole body is its counting step goes round inside the step.
#define RELATION_STEPS(name, relation)                                                  \
  STEP(jump_##name) {                                                                   \
    pc = s[pc->b] relation s[pc->c] ? pc->target : step_by(pc, pc->a);                  \
    NEXT;                                                                               \
  }                                                                                     \
  STEP(jump_##name##_k) {                                                               \
    pc = s[pc->b] relation pc->c ? pc->target : step_by(pc, pc->a);                     \
    NEXT;                                                                               \
  }                                                                                     \
  STEP(count_##name) {                                                                  \
    int32_t r;                                                                          \
    if (__builtin_add_overflow(static_cast<int32_t>(s[pc->a]), pc->c, &r)) goto fail;   \
    s[pc->a] = r;                                                                       \
    if (r relation s[pc->b]) [[likely]] {                                               \
      if (pc->to == -static_cast<int32_t>(sizeof(Step))) [[likely]]                     \
        pc -= 1;                                                                        \
      else                                                                              \
        pc = pc->target;                                                                \
      NEXT;                                                                             \
    }                                                                                   \
    pc += 2;                                                                            \
    NEXT;                                                                               \
  }                                                                                     \
  STEP(count_alone_##name) {                                                            \
    int32_t r;                                                                          \
    do                                                                                  \
      if (__builtin_add_overflow(static_cast<int32_t>(s[pc->a]), pc->c, &r)) goto fail; \
    while ((s[pc->a] = r) relation s[pc->b]);                                           \
    pc += 2;                                                                            \
    NEXT;                                                                               \
  }
    VOSTREL_RELATIONS(RELATION_STEPS)
#undef RELATION_STEPS
    // The callee's frame follows the caller's; the lowered code sets what
    // it reads before writing, so the call writes only the arguments.
    STEP(call) {
      int64_t* frame = s + pc->to;
      if (top == stacks.full || frame > stacks.last_frame) [[unlikely]]
        if (!stacks.make_room(s, frame, top)) goto fail;
      const int32_t* argument = argument_slots + pc->c;
      for (int32_t k = 0; k < pc->d; ++k) frame[k] = s[argument[k]];
      *top++ = {pc + 1, s};
      s = frame;
      pc = pc->target;
      NEXT;
    }
    STEP(ret) {
      const int64_t x = s[pc->b];
      const Return back = *--top;
      s = back.frame;
      pc = back.resume;
      s[pc[-1].a] = x;
      NEXT;
    }
    STEP(halt) {
      value = s[pc->b];
      s_ = s, pc_ = pc, top_ = top;
      return Outcome::halted;
    }
    // A watched run's stop point: the caller decides what happens there.
    STEP(stop) {
      if (steps == watch.stop_at || watch.breaks[static_cast<size_t>(pc->b)] != 0 ||
          top - stacks.returns.data() <= watch.depth || watch.pause.load(std::memory_order_relaxed))
          [[unlikely]] {
        s_ = s, pc_ = pc, top_ = top;
        at_stop_ = true;
        return Outcome::stopped;
      }
      ++steps;
      ++pc;
      NEXT;
    }
  }
#undef STEP
#undef NEXT
#if VOSTREL_THREADED
interrupted:
  // The steps go on as they were, should the run be resumed.
  for (LoweredFunction& function : lowered_.functions)
    for (Step& step : function.code)
      __atomic_store_n(&step.start, kStarts[static_cast<size_t>(step.kind)], __ATOMIC_RELAXED);
  for (Step& step : boot_)
    __atomic_store_n(&step.start, kStarts[static_cast<size_t>(step.kind)], __ATOMIC_RELAXED);
  s_ = s, pc_ = pc, top_ = top;
  return Outcome::interrupted;
#endif
fail:
  s_ = s, pc_ = pc, top_ = top;
  {
    // The calls under way, the main function's own call counted.
    const auto depth = static_cast<size_t>(top - stacks.returns.data()) - 1;
    // Only a function's steps fail, never the machine's own.
    const LoweredFunction& function = lowered_.functions[static_cast<size_t>(function_of(pc))];
    error = explain(program_, function,
                    function.origins[static_cast<size_t>(pc - function.code.data())], s, depth);
  }
  return Outcome::failed;
}

#if VOSTREL_THREADED
#pragma GCC diagnostic pop
#endif

Arguments main_arguments(const Program& program, const std::vector<std::string>& arguments) {
  Arguments result;
  if (program.main < 0) return result;
  const CompiledFunction& main = program.functions[static_cast<size_t>(program.main)];
  if (static_cast<int32_t>(arguments.size()) != main.param_count) {
    Execution refused;
    refused.output =
        "Input Error: argument count does not match to main function " + main.name + "\n";
    refused.status = program.form == MainForm::standard_c ? EXIT_FAILURE : 0;
    result.refused = std::move(refused);
    return result;
  }
  for (const std::string& argument : arguments)
    result.values.push_back(std::atoi(argument.c_str()));
  return result;
}

}  // namespace vostrel_run
