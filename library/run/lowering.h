// The machine's own form of a Program, made once before the run. A Program
// says what each instruction means; the steps say it in the form that runs
// fastest:
//   - a constant operand is carried in the step itself, so a call does not
//     copy the function's constants into its frame;
//   - a variable is checked for a read before any assignment only where some
//     path reaches the read without assigning it, by a `check` step of its
//     own; the function's first steps load the slots that some path reads
//     before writing them (a variable gets kUnset), the rest being written
//     first, so a call itself sets nothing but the arguments;
//   - the pair that ends most loops, `i = i + K` and the test of `i`, is one
//     step;
//   - a loop's entry tests at once, without jumping to the test first;
//   - a jump and a call carry the address they go to, so the next step is
//     one load away.
// Whatever fails keeps the index of the instruction it stands for, and the
// machine words the report from that instruction, as the Program says it.
#pragma once

#include <cstdint>
#include <vector>

#include "library/run/program.h"

namespace vostrel_run {

// Every kind of step, in one list for the enumeration and for the machine's
// table of where each kind's code starts. K is a constant carried in c.
//   move       a = b                  load      a = K, its two halves in b and c
//   truncate   a = (int)b             check     b is set (a variable that may
//                                               be read before any assignment)
//   add ...    a = b + c, checked for int; add_long ... checked for long
//   add_k      a = b + K; a subtraction of K adds -K; mul_k alike
//   jump       by `to`
//   jump_lt    by `to` when b < c, else by a (1, or past the loop from its entry)
//   jump_lt_k  by `to` when b < K, else by a
//   count_lt   a = a + K, checked for int; then by `to` when a < b, else by
//              2: over the next step, which is the test alone, for the
//              loop's entry
//   count_alone_lt  the same, where the loop's whole body is this step: it
//              goes round inside the step, and no step's address is loaded
//   call       a = function b, its d argument slots at c in the pool; the
//              callee's frame starts `to` slots after the caller's, and its
//              first step is `target`
//   ret        return b to the step after the call
//   halt       the run's end: its value is b (the machine's own step)
//   stop       a watched run's stop point b, numbered across the program
//              (LoweredProgram::stops): the machine asks its watch whether
//              to stop before the statement. Only the watched lowering
//              makes one, and it fuses no loop into one step, so that every
//              statement and every loop test passes a stop.
// and the same for each relation.
#define VOSTREL_RELATIONS(X) X(lt, <) X(le, <=) X(gt, >) X(ge, >=) X(eq, ==) X(ne, !=)
// clang-format off
#define VOSTREL_STEP_KINDS(X)                                                          \
  X(move) X(load) X(truncate) X(check)                                                 \
  VOSTREL_ARITHMETIC_OPS(X) X(add_k) X(mul_k)                                          \
  X(jump)                                                                              \
  X(jump_lt) X(jump_le) X(jump_gt) X(jump_ge) X(jump_eq) X(jump_ne)                    \
  X(jump_lt_k) X(jump_le_k) X(jump_gt_k) X(jump_ge_k) X(jump_eq_k) X(jump_ne_k)        \
  X(count_lt) X(count_le) X(count_gt) X(count_ge) X(count_eq) X(count_ne)              \
  X(count_alone_lt) X(count_alone_le) X(count_alone_gt)                                \
  X(count_alone_ge) X(count_alone_eq) X(count_alone_ne)                                \
  X(call) X(ret) X(halt) X(stop)
// clang-format on

enum class Kind : uint8_t {
#define VOSTREL_KIND(name) name,
  VOSTREL_STEP_KINDS(VOSTREL_KIND)
#undef VOSTREL_KIND
};

// A jump's distances (`to`, and `a` of a test) are counted in bytes, so
// that the next step's address is one addition away from the distance the
// step loads. A jump taken goes to `target`, the address of `to` once the
// code is in place: a loop runs no faster than the load of the next step's
// address, which then waits on no addition.
// `start` is where the machine's code for the kind begins, written by the
// machine before it runs (only it knows that address): a step goes on to
// the next by one jump through the next step's `start`.
struct Step {
  const void* start = nullptr;
  const Step* target = nullptr;
  Kind kind;
  int32_t a, b, c;
  int32_t to;
  int32_t d;
};

inline const Step* step_by(const Step* step, int32_t bytes) {
  return reinterpret_cast<const Step*>(reinterpret_cast<const char*>(step) + bytes);
}

struct LoweredFunction {
  const CompiledFunction* source;
  int32_t param_count = 0;
  int32_t frame_size = 0;  // the source's, and the slots that hold loaded constants
  std::vector<Step> code;
  std::vector<int32_t> origins;  // per step: the index of its source instruction
  std::vector<char> constant;    // per source slot: a constant, not kept in the frame
};

// A stop point of the program: its function and its index there.
struct StopRef {
  int32_t function;
  int32_t stop;
};

struct LoweredProgram {
  std::vector<LoweredFunction> functions;
  std::vector<StopRef> stops;  // the watched lowering's stop points, as `stop` steps number them
  std::vector<int32_t> arguments;  // argument slots of the calls, by call
  int32_t largest_frame = 0;       // the most slots any function's frame takes
};

// The plain lowering runs fastest; the watched one adds the stop steps, and
// starts each frame with every variable unset, so a stop shows what no
// assignment has set.
enum class Lowering { plain, watched };

LoweredProgram lower(const Program& program, Lowering how = Lowering::plain);

// The value of a slot of `function`'s frame: a constant comes from the
// function's starting frame, since the lowered frame does not keep it.
inline int64_t slot_value(const LoweredFunction& function, const int64_t* frame, int32_t slot) {
  const auto at = static_cast<size_t>(slot);
  return function.constant[at] != 0 ? function.source->frame[at] : frame[slot];
}

}  // namespace vostrel_run
