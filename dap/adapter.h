// The debug adapter: reads requests one at a time, answers each, and runs
// the program on a thread of its own, so that requests (pause above all)
// are read while the program runs.
//
// Every command is one row of a table (adapter.cpp): its handler and what
// it needs first (a launched program, a program stopped). The dispatch
// checks those before the handler runs, and is the one place where whatever
// is wrong with a message becomes an error response: no message ends the
// adapter but disconnect.
//
// The session belongs to one thread at a time. While a motion runs it is
// the run's thread's, which alone touches it (pause() aside, which the
// session takes from any thread) and which writes the stop's events; the
// run's thread gives it back by clearing `running_` once it has read the
// stop, so a request that arrives after the stopped event finds the session
// free. A request that needs a stopped program while one runs is refused.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dap/channel.h"
#include "dap/views.h"
#include "framing/transport.h"
#include "vostrel/debug.h"

namespace dap {

class Adapter {
 public:
  explicit Adapter(framing::Transport& transport) : transport_(transport), channel_(transport) {}
  // Ends a run under way.
  ~Adapter();
  Adapter(const Adapter&) = delete;
  Adapter& operator=(const Adapter&) = delete;

  // Serves until disconnect or the end of the input; returns 0.
  int run();

  // A handler's answer: the response's body, or the error the response
  // carries; the events to send after the response, and the motion to
  // start then.
  struct Reply {
    json body;
    std::string error;
    std::vector<json> after;
    std::optional<vostrel::Motion> motion;
  };

 private:
  enum class Needs { nothing, launched, stopped };
  struct Command {
    const char* name;
    Needs needs;
    Reply (Adapter::*handle)(const json& arguments);
  };
  static const Command kCommands[];

  void handle(const json& message);
  void dispatch(int64_t seq, const std::string& command, const json& arguments);
  std::string unmet(Needs needs) const;

  Reply initialize(const json& arguments);
  Reply launch(const json& arguments);
  Reply set_breakpoints(const json& arguments);
  Reply set_exception_breakpoints(const json& arguments);
  Reply configuration_done(const json& arguments);
  Reply threads(const json& arguments);
  Reply stack_trace(const json& arguments);
  Reply scopes(const json& arguments);
  Reply variables(const json& arguments);
  Reply exception_info(const json& arguments);
  Reply continue_(const json& arguments);
  Reply next(const json& arguments);
  Reply step_in(const json& arguments);
  Reply step_out(const json& arguments);
  Reply step_back(const json& arguments);
  Reply reverse_continue(const json& arguments);
  Reply pause(const json& arguments);
  Reply terminate(const json& arguments);
  Reply disconnect(const json& arguments);

  // A motion asked for: refused once the run has ended; after a runtime
  // error, a forward motion ends the run.
  Reply go(vostrel::Motion motion);
  // Sets the lines asked for; the breakpoints' answer.
  json place_breakpoints(const std::vector<int32_t>& lines);
  // The run's thread: one motion, then its events.
  void start(vostrel::Motion motion);
  void run_motion(vostrel::Motion motion);
  // Stops the motion under way, if any, and waits for the run's thread.
  // With `silently` the pause is not reported; true when that pause is
  // what stopped it, so the caller should start the motion again.
  bool interrupt(bool silently);
  // The stop the program is at reported as events.
  std::vector<json> report(const vostrel::Stop& stop);

  framing::Transport& transport_;
  Channel channel_;
  Bases bases_;
  bool done_ = false;

  std::unique_ptr<vostrel::DebugSession> session_;
  std::string program_;
  Launch launch_;
  bool configured_ = false;
  // Breakpoints asked for before the launch, set by it.
  std::vector<int32_t> early_breakpoints_;
  int64_t early_first_id_ = 0;
  int64_t next_breakpoint_id_ = 1;

  // Touched by the run's thread while `running_`, by the reading thread
  // otherwise.
  std::set<int32_t> breakpoint_lines_;
  size_t shown_ = 0;    // the bytes of the program's output sent as events
  bool ended_ = false;  // terminated was sent
  bool silenced_ = false;

  // The run's thread.
  std::future<void> worker_;
  std::atomic<bool> running_ = false;
  std::atomic<bool> silence_pause_ = false;
  vostrel::Motion motion_ = vostrel::Motion::continue_;
  bool user_paused_ = false;
};

}  // namespace dap
