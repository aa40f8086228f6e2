// The register machine that runs the compact form, with the checks that C
// leaves undefined: a variable read before it is set, an operation whose
// result its type cannot hold, and calls nested deeper than kMaxCallDepth.
//
// The machine is one object whose dispatch loop can return and go on: its
// step, frame and calls under way are kept in it between runs. A plain run
// goes from the start to the end in one run(); a watched one (the watched
// lowering's `stop` steps) returns at each stop its Watch asks for, and the
// caller reads the frames there.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/run/lowering.h"
#include "library/run/program.h"

namespace vostrel_run {

// C's own limit is its stack: some 100,000 calls of small functions on a
// default 8 MiB stack, far fewer of large ones.
inline constexpr int kMaxCallDepth = 100000;

struct RuntimeError {
  SourceSpan where;
  std::string message;
  std::string note;
};

struct Execution {
  std::string output;  // what the program prints
  int status = 0;      // its exit status
  std::optional<RuntimeError> error;
};

// A call under way: the step after the call (which is resume[-1]) and the
// caller's frame. The run itself starts as a call from the machine's own
// two steps, so the last return finds a `halt` and `ret` asks nothing.
struct Return {
  const Step* resume;
  int64_t* frame;
};

// The value stack and the returns of the calls under way. The value stack
// keeps room for the largest frame above the newest one, so a call checks
// only where its callee's frame starts. They grow when a call finds them
// full, the returns up to the deepest call allowed (the run's own return and
// kMaxCallDepth - 1 calls, the main function's included). The steps use the
// views, renewed at each growth.
struct Stacks {
  std::vector<int64_t> values;
  std::vector<Return> returns;
  size_t largest_frame = 0;
  const int64_t* last_frame = nullptr;  // the last place a frame may start
  Return* full = nullptr;               // the end of the returns

  void renew();
  // Room for one more call, whose frame starts at `frame`, above the
  // caller's frame `s`, with `top` the next return; the pointers follow the
  // stacks when they move. False when the call would go deeper than
  // kMaxCallDepth.
  bool make_room(int64_t*& s, int64_t*& frame, Return*& top);
};

// What a watched run stops for, read by each `stop` step: the step count
// reaching `stop_at`, a stop point with a breakpoint, the calls under way
// falling to `depth` or fewer, or a pause asked from another thread.
struct Watch {
  uint64_t stop_at = UINT64_MAX;
  int64_t depth = -1;
  std::vector<char> breaks;  // per stop point of LoweredProgram::stops
  std::atomic<bool> pause{false};
};

class Machine {
 public:
  enum class Outcome { halted, failed, stopped, interrupted };

  Machine(const Program& program, LoweredProgram& lowered);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Sets the run up to call the program's main function with `arguments`.
  void start(const std::vector<int64_t>& arguments);
  // Runs from where the machine stands; at a `stop` step it stood at, it
  // first goes past it (one more step counted).
  Outcome run();
  // From a signal handler or another thread: the run returns `interrupted`
  // before its next step (a step that goes round inside itself, the loop of
  // one counting step, finishes first). Only what a signal handler may do:
  // it rewrites each step's `start`, which the dispatch reads atomically.
  void interrupt() noexcept;

  // Where it stands: the step (the failed step after `failed`), the frame
  // and the calls under way, the run's own return first.
  const Step* step() const { return pc_; }
  const int64_t* frame() const { return s_; }
  const Return* calls_begin() const { return stacks_.returns.data(); }
  const Return* calls_end() const { return top_; }
  // The function whose code holds `step`, -1 for the machine's own steps.
  int32_t function_of(const Step* step) const;
  // The instruction of the Program that `step` stands for.
  int32_t origin_of(int32_t function, const Step* step) const;

  uint64_t steps = 0;  // the `stop` steps gone past: the statements started
  Watch watch;
  std::optional<RuntimeError> error;  // after `failed`
  int64_t value = 0;                  // after `halted`: what main returned

 private:
  Outcome dispatch(bool set_up_only);

  const Program& program_;
  LoweredProgram& lowered_;
  Stacks stacks_;
  Step boot_[2];
  const Step* pc_ = nullptr;
  int64_t* s_ = nullptr;
  Return* top_ = nullptr;
  // Where an interrupted step goes: the dispatch's own label, known once it
  // has set the steps up.
  std::atomic<const void*> interrupted_{nullptr};
  bool set_up_ = false;
  bool at_stop_ = false;  // run() returned `stopped` at pc_
};

// The main function's arguments as the wrapper reads them (atoi), or what
// the wrapper prints and its status when their count does not match.
struct Arguments {
  std::vector<int64_t> values;
  std::optional<Execution> refused;
};
Arguments main_arguments(const Program& program, const std::vector<std::string>& arguments);

}  // namespace vostrel_run
