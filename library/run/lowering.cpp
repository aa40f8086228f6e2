// From a Program's instructions to the machine's steps (lowering.h): each
// instruction becomes its checks, the loads of the constants it cannot
// carry, and one step; jumps are resolved last, when every instruction's
// first step is known.
#include "library/run/lowering.h"

#include <algorithm>
#include <iterator>

namespace vostrel_run {

namespace {

constexpr int kRelations = 6;  // lt le gt ge eq ne, the same order in Op and in Kind

int relation_of(Op op) {
  return static_cast<int>(op) - static_cast<int>(Op::jump_lt);
}

bool is_relation(Op op) {
  return op >= Op::jump_lt && op <= Op::jump_ne;
}

Kind with_relation(Kind first, int relation) {
  return static_cast<Kind>(static_cast<int>(first) + relation);
}

// b < c is c > b: the relation that holds with the operands swapped.
int swapped(int relation) {
  static constexpr int kSwapped[kRelations] = {2, 3, 0, 1, 4, 5};
  return kSwapped[relation];
}

bool fits_int(int64_t value) {
  return value == static_cast<int32_t>(value);
}

// The step of an arithmetic instruction whose operands ride in slots: the
// step of the same name, found in the one list of arithmetic operations.
#define VOSTREL_OP_OF(name) Op::name,
#define VOSTREL_STEP_OF(name) Kind::name,
constexpr Op kArithmeticOps[] = {VOSTREL_ARITHMETIC_OPS(VOSTREL_OP_OF)};
constexpr Kind kArithmeticSteps[] = {VOSTREL_ARITHMETIC_OPS(VOSTREL_STEP_OF)};
#undef VOSTREL_OP_OF
#undef VOSTREL_STEP_OF

Kind arithmetic_step(Op op) {
  for (size_t i = 0; i < std::size(kArithmeticOps); ++i)
    if (kArithmeticOps[i] == op) return kArithmeticSteps[i];
  return Kind::move;  // not arithmetic: lower() never asks
}

// The slot an instruction writes, or -1.
int32_t written(const Instruction& in) {
  switch (shape_of(in.op)) {
    case OpShape::move:
    case OpShape::arithmetic:
    case OpShape::call:
      return in.a;
    case OpShape::jump:
    case OpShape::compare:
    case OpShape::ret:
      return -1;
  }
  return -1;
}

// The slots an instruction reads, in the order it reads them.
std::vector<int32_t> reads(const Program& program, const Instruction& in) {
  switch (shape_of(in.op)) {
    case OpShape::move:
      return {in.b};
    case OpShape::arithmetic:
    case OpShape::compare:
      return {in.b, in.c};
    case OpShape::call: {
      const CompiledFunction& callee = program.functions[static_cast<size_t>(in.b)];
      const auto first = program.arguments.begin() + in.c;
      return {first, first + callee.param_count};
    }
    case OpShape::ret:
      return {in.a};
    case OpShape::jump:
      return {};
  }
  return {};
}

// Per instruction, the slots surely written when it starts: written on
// every path from the function's start to it, where only the parameters
// are (empty for an instruction no path reaches). A slot read there needs
// nothing from the starting frame, and a variable no check.
std::vector<std::vector<char>> surely_set(const CompiledFunction& function) {
  const size_t count = function.code.size();
  std::vector<std::vector<char>> set(count);
  if (count == 0) return set;
  set[0].resize(function.frame.size());
  for (int32_t slot = 0; slot < function.param_count; ++slot) set[0][static_cast<size_t>(slot)] = 1;
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < count; ++i) {
      if (set[i].empty()) continue;
      std::vector<char> after = set[i];
      const Instruction& in = function.code[i];
      if (const int32_t slot = written(in); slot >= 0) after[static_cast<size_t>(slot)] = 1;
      auto flow = [&](size_t to) {
        if (to >= count) return;
        if (set[to].empty()) {
          set[to] = after;
          changed = true;
          return;
        }
        for (size_t slot = 0; slot < after.size(); ++slot)
          if (set[to][slot] != 0 && after[slot] == 0) set[to][slot] = 0, changed = true;
      };
      if (in.op == Op::jump || is_relation(in.op)) flow(static_cast<size_t>(in.a));
      if (in.op != Op::jump && in.op != Op::ret) flow(i + 1);
    }
  }
  return set;
}

class FunctionLowering {
 public:
  FunctionLowering(const Program& program, const CompiledFunction& source,
                   std::vector<int32_t>& pool, bool watched, int32_t first_stop)
      : program_(program),
        source_(source),
        pool_(pool),
        watched_(watched),
        first_stop_(first_stop) {}

  LoweredFunction lower();

 private:
  bool is_constant(int32_t slot) const { return out_.constant[static_cast<size_t>(slot)] != 0; }
  int64_t constant(int32_t slot) const { return source_.frame[static_cast<size_t>(slot)]; }
  void emit(Kind kind, int32_t a, int32_t b, int32_t c, int32_t target = -1);
  void load(int32_t into, int64_t value);
  int32_t held(int32_t slot);
  void arithmetic(const Instruction& in);
  void relation(const Instruction& in, bool checked);
  void enter_loops();

  const Program& program_;
  const CompiledFunction& source_;
  std::vector<int32_t>& pool_;
  bool watched_;
  int32_t first_stop_;  // the program-wide number of the function's first stop point
  LoweredFunction out_;
  std::vector<int32_t> targets_;  // per step: the instruction a jump goes to, or -1
  int32_t origin_ = 0;            // the instruction being lowered
  int32_t scratch_ = 0;           // its next free slot for a loaded constant
};

void FunctionLowering::emit(Kind kind, int32_t a, int32_t b, int32_t c, int32_t target) {
  out_.code.push_back({nullptr, nullptr, kind, a, b, c, 0, 0});
  out_.origins.push_back(origin_);
  targets_.push_back(target);
}

void FunctionLowering::load(int32_t into, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  emit(Kind::load, into, static_cast<int32_t>(bits >> 32), static_cast<int32_t>(bits));
}

// A slot that holds the operand when the step runs: its own, or for a
// constant a slot past the source's frame, loaded just before.
int32_t FunctionLowering::held(int32_t slot) {
  if (!is_constant(slot)) return slot;
  const int32_t into = scratch_++;
  out_.frame_size = std::max(out_.frame_size, scratch_);
  load(into, constant(slot));
  return into;
}

void FunctionLowering::arithmetic(const Instruction& in) {
  const bool add = in.op == Op::add, mul = in.op == Op::mul;
  if (in.op == Op::sub && is_constant(in.c) && fits_int(constant(in.c)) &&
      constant(in.c) != INT32_MIN)
    return emit(Kind::add_k, in.a, held(in.b), static_cast<int32_t>(-constant(in.c)));
  if ((add || mul) && is_constant(in.c) && fits_int(constant(in.c)))
    return emit(add ? Kind::add_k : Kind::mul_k, in.a, held(in.b),
                static_cast<int32_t>(constant(in.c)));
  // The report names the operands in the source's order, so they may swap.
  if ((add || mul) && is_constant(in.b) && fits_int(constant(in.b)))
    return emit(add ? Kind::add_k : Kind::mul_k, in.a, held(in.c),
                static_cast<int32_t>(constant(in.b)));
  const int32_t b = held(in.b);
  emit(arithmetic_step(in.op), in.a, b, held(in.c));
}

void FunctionLowering::relation(const Instruction& in, bool checked) {
  const int relation = relation_of(in.op);
  if (is_constant(in.c) && fits_int(constant(in.c)))
    return emit(with_relation(Kind::jump_lt_k, relation), 1, held(in.b),
                static_cast<int32_t>(constant(in.c)), in.a);
  if (is_constant(in.b) && fits_int(constant(in.b)))
    return emit(with_relation(Kind::jump_lt_k, swapped(relation)), 1, held(in.c),
                static_cast<int32_t>(constant(in.b)), in.a);
  const int32_t b = held(in.b), c = held(in.c);
  // `v = v + K` just before a test of v: one step does both, and the test
  // stays after it as its own step, where the loop's entry jumps.
  Step* last = out_.code.empty() ? nullptr : &out_.code.back();
  if (!checked && !watched_ && last != nullptr && out_.origins.back() == origin_ - 1 &&
      last->kind == Kind::add_k && last->a == last->b && last->a == b) {
    *last = {nullptr, nullptr, with_relation(Kind::count_lt, relation), b, c, last->c, 0, 0};
    targets_.back() = in.a;
  }
  emit(with_relation(Kind::jump_lt, relation), 1, b, c, in.a);
}

bool is_test(Kind kind) {
  return kind >= Kind::jump_lt && kind <= Kind::jump_ne_k;
}

// A loop's entry jumps to its test, at the loop's end, which jumps back to
// the body: the entry takes a copy of the test instead, one step fewer each
// time the loop starts. The copy goes past the loop when the test fails.
void FunctionLowering::enter_loops() {
  for (size_t k = 0; k < out_.code.size(); ++k) {
    Step& step = out_.code[k];
    if (step.kind != Kind::jump) continue;
    const size_t test = k + static_cast<size_t>(step.to);
    if (test <= k || !is_test(out_.code[test].kind)) continue;
    const auto distance = static_cast<int32_t>(test - k);
    step = out_.code[test];
    step.to += distance;
    step.a += distance;
    out_.origins[k] = out_.origins[test];
  }
}

LoweredFunction FunctionLowering::lower() {
  out_.source = &source_;
  out_.param_count = source_.param_count;
  out_.frame_size = source_.frame_size;
  // A constant is a slot past the variables that no instruction writes.
  const size_t slots = source_.frame.size(), variables = source_.slot_names.size();
  out_.constant.assign(slots, 0);
  for (size_t slot = variables; slot < slots; ++slot) out_.constant[slot] = 1;
  for (const Instruction& in : source_.code)
    if (const int32_t slot = written(in); slot >= 0) out_.constant[static_cast<size_t>(slot)] = 0;

  // A read that some path reaches before any write of its slot: the slot
  // starts with the source frame's value, which the function's first steps
  // load (kUnset for a variable, and the read is checked).
  const std::vector<std::vector<char>> set = surely_set(source_);
  auto unsure = [&](size_t i, int32_t slot) {
    return slot >= source_.param_count && !is_constant(slot) &&
           (set[i].empty() || set[i][static_cast<size_t>(slot)] == 0);
  };
  std::vector<char> starts(slots, 0);
  for (size_t i = 0; i < source_.code.size(); ++i)
    for (const int32_t slot : reads(program_, source_.code[i]))
      if (unsure(i, slot)) starts[static_cast<size_t>(slot)] = 1;
  for (size_t slot = 0; slot < slots; ++slot)
    if (starts[slot] != 0 ||
        (watched_ && slot >= static_cast<size_t>(source_.param_count) && slot < variables))
      load(static_cast<int32_t>(slot), source_.frame[slot]);

  std::vector<int32_t> first(source_.code.size() + 1, 0);
  for (size_t i = 0; i < source_.code.size(); ++i) {
    const Instruction& in = source_.code[i];
    origin_ = static_cast<int32_t>(i);
    scratch_ = source_.frame_size;
    first[i] = static_cast<int32_t>(out_.code.size());
    if (watched_ && source_.stops_before[i] != 0)
      emit(Kind::stop, 0, first_stop_ + source_.stop_of[i], 0);
    bool checked = false;
    for (const int32_t slot : reads(program_, in)) {
      if (!unsure(i, slot) || slot >= static_cast<int32_t>(variables)) continue;
      emit(Kind::check, 0, slot, 0);
      checked = true;
    }
    switch (in.op) {
      case Op::move:
        if (is_constant(in.b))
          load(in.a, constant(in.b));
        else
          emit(Kind::move, in.a, in.b, 0);
        break;
      case Op::truncate:
        if (is_constant(in.b))
          load(in.a, static_cast<int32_t>(constant(in.b)));
        else
          emit(Kind::truncate, in.a, in.b, 0);
        break;
        VOSTREL_ARITHMETIC_OPS(VOSTREL_OP_CASE)
        arithmetic(in);
        break;
      case Op::jump:
        emit(Kind::jump, 0, 0, 0, in.a);
        break;
      case Op::jump_lt:
      case Op::jump_le:
      case Op::jump_gt:
      case Op::jump_ge:
      case Op::jump_eq:
      case Op::jump_ne:
        relation(in, checked);
        break;
      case Op::call: {
        std::vector<int32_t> arguments;
        for (const int32_t slot : reads(program_, in)) arguments.push_back(held(slot));
        emit(Kind::call, in.a, in.b, static_cast<int32_t>(pool_.size()));
        out_.code.back().d = static_cast<int32_t>(arguments.size());
        pool_.insert(pool_.end(), arguments.begin(), arguments.end());
        break;
      }
      case Op::ret:
        emit(Kind::ret, 0, held(in.a), 0);
        break;
    }
  }
  first.back() = static_cast<int32_t>(out_.code.size());
  for (size_t k = 0; k < out_.code.size(); ++k)
    if (targets_[k] >= 0)
      out_.code[k].to = first[static_cast<size_t>(targets_[k])] - static_cast<int32_t>(k);
  enter_loops();
  for (Step& step : out_.code)
    // Not for a step of 0, which would go round for ever where nothing
    // could interrupt it.
    if (step.kind >= Kind::count_lt && step.kind <= Kind::count_ne && step.to == 0 && step.c != 0)
      step.kind = with_relation(Kind::count_alone_lt,
                                static_cast<int>(step.kind) - static_cast<int>(Kind::count_lt));
  // In bytes from here on (lowering.h); a callee's frame follows the whole
  // frame, loaded constants included.
  for (Step& step : out_.code) {
    step.to *= static_cast<int32_t>(sizeof(Step));
    if (is_test(step.kind)) step.a *= static_cast<int32_t>(sizeof(Step));
    if (step.kind == Kind::call) step.to = out_.frame_size;
  }
  return std::move(out_);
}

}  // namespace

LoweredProgram lower(const Program& program, Lowering how) {
  LoweredProgram lowered;
  const bool watched = how == Lowering::watched;
  for (const CompiledFunction& function : program.functions) {
    const auto first_stop = static_cast<int32_t>(lowered.stops.size());
    if (watched)
      for (size_t k = 0; k < function.stops.size(); ++k)
        lowered.stops.push_back(
            {static_cast<int32_t>(lowered.functions.size()), static_cast<int32_t>(k)});
    lowered.functions.push_back(
        FunctionLowering(program, function, lowered.arguments, watched, first_stop).lower());
  }
  // Where each jump goes, and each call: the callee's first step.
  for (LoweredFunction& function : lowered.functions) {
    lowered.largest_frame = std::max(lowered.largest_frame, function.frame_size);
    for (Step& step : function.code)
      step.target = step.kind == Kind::call
                        ? lowered.functions[static_cast<size_t>(step.b)].code.data()
                        : step_by(&step, step.to);
  }
  return lowered;
}

}  // namespace vostrel_run
