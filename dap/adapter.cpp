/*
 * Serves one debugged program over the Debug Adapter Protocol. The reading thread takes a message
 * in run(), checks it in handle() and passes it to dispatch(), which finds its row in kCommands,
 * tests what the command needs and calls the handler. The handler returns a Reply: a body or an
 * error, events to send afterwards and perhaps a motion to start. A motion runs on a second
 * thread, so that requests are still read meanwhile; running_ tells whether that thread holds
 * session_. To get the session back during a run, the reading thread calls interrupt(), which
 * pauses the program and waits.
 */
#include "dap/adapter.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace dap {

namespace {

using vostrel::Motion;
using vostrel::StopReason;

// Gives null for a value that is no object as well as for a missing member, so callers can look
// into malformed requests without testing first. The pointer leads into the object and lasts only
// as long as it does.
const json* field(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// A count a request may give (startFrame, levels, frameId...); `fallback`
// when it is absent, nullopt when it is there but no count.
std::optional<int64_t> count(const json& arguments, const char* name,
                             std::optional<int64_t> fallback) {
  const json* value = field(arguments, name);
  if (value == nullptr) return fallback;
  // A number written with a fraction, even 2.0, is not an integer to the JSON library and gives
  // nullopt, as -1 does.
  if (!value->is_number_integer() || value->get<int64_t>() < 0) return std::nullopt;
  return value->get<int64_t>();
}

// The error must not be empty, since dispatch takes an empty one for success.
Adapter::Reply refused(std::string error) {
  Adapter::Reply reply;
  reply.error = std::move(error);
  return reply;
}

Adapter::Reply answer(json body) {
  Adapter::Reply reply;
  reply.body = std::move(body);
  return reply;
}

bool read_source(const std::string& path, std::string& source, std::string& problem) {
  // Binary mode keeps line ends as they are in the file on platforms that would translate them.
  std::ifstream in(path, std::ios::binary);
  if (in) source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in && !in.bad()) return true;
  problem = "cannot open '" + path + "': " + std::strerror(errno);
  return false;
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  return a == b ||
         std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

// In the protocol supportsStepBack covers reverseContinue as well as stepBack. The list of
// exception filters is empty, which is why setExceptionBreakpoints has nothing to set.
json capabilities() {
  return {{"supportsConfigurationDoneRequest", true},
          {"supportsStepBack", true},
          {"supportsTerminateRequest", true},
          {"supportsExceptionInfoRequest", true},
          {"exceptionBreakpointFilters", json::array()}};
}

}  // namespace

// The middle column is tested before the handler is called. Handlers marked stopped can use
// session_ without a check and have it to themselves; those marked nothing must test for it. The
// command pause asks only for a launch because it has to work during a run, and setBreakpoints
// asks for nothing because it can come before the launch or in the middle of a run.
const Adapter::Command Adapter::kCommands[] = {
    {"initialize", Needs::nothing, &Adapter::initialize},
    {"launch", Needs::nothing, &Adapter::launch},
    {"setBreakpoints", Needs::nothing, &Adapter::set_breakpoints},
    {"setExceptionBreakpoints", Needs::nothing, &Adapter::set_exception_breakpoints},
    {"configurationDone", Needs::stopped, &Adapter::configuration_done},
    {"threads", Needs::nothing, &Adapter::threads},
    {"stackTrace", Needs::stopped, &Adapter::stack_trace},
    {"scopes", Needs::stopped, &Adapter::scopes},
    {"variables", Needs::stopped, &Adapter::variables},
    {"exceptionInfo", Needs::stopped, &Adapter::exception_info},
    {"continue", Needs::stopped, &Adapter::continue_},
    {"next", Needs::stopped, &Adapter::next},
    {"stepIn", Needs::stopped, &Adapter::step_in},
    {"stepOut", Needs::stopped, &Adapter::step_out},
    {"stepBack", Needs::stopped, &Adapter::step_back},
    {"reverseContinue", Needs::stopped, &Adapter::reverse_continue},
    {"pause", Needs::launched, &Adapter::pause},
    {"terminate", Needs::nothing, &Adapter::terminate},
    {"disconnect", Needs::nothing, &Adapter::disconnect},
};

// The worker uses the adapter's members, so it has to finish before they are destroyed. After
// run() has returned it has been collected already, and the call does nothing.
Adapter::~Adapter() {
  interrupt(true);
}

int Adapter::run() {
  std::string body;
  while (!done_) {
    const framing::Transport::Read read = transport_.read(body);
    if (read == framing::Transport::Read::end) break;
    // No request number can be known here, so the refusal carries 0, and reading goes on with the
    // next message.
    if (read == framing::Transport::Read::bad_header) {
      channel_.refuse(0, "", "a message whose header has no valid Content-Length");
      continue;
    }
    // With exceptions turned off, text that is not JSON comes back as a discarded value, which
    // handle() tests for first.
    handle(json::parse(body, nullptr, false));
  }
  // The loop can end with the program still running, for instance when the input closes without a
  // disconnect. The pause that stops it is not reported.
  interrupt(true);
  return 0;
}

// Only requests are answered; a response from the client answers nothing
// the adapter asked, and is dropped.
void Adapter::handle(const json& message) {
  if (message.is_discarded()) return channel_.refuse(0, "", "a message that is not JSON");
  const json* type = field(message, "type");
  const json* seq = field(message, "seq");
  const json* command = field(message, "command");
  // A missing or non-integer seq becomes 0, so that even a malformed message can be refused.
  const int64_t number = seq != nullptr && seq->is_number_integer() ? seq->get<int64_t>() : 0;
  if (type != nullptr && *type == "response") return;
  if (type == nullptr || *type != "request" || command == nullptr || !command->is_string())
    return channel_.refuse(number, "", "a message that is no request");
  const json* arguments = field(message, "arguments");
  dispatch(number, command->get<std::string>(), arguments ? *arguments : json::object());
}

void Adapter::dispatch(int64_t seq, const std::string& name, const json& arguments) {
  const Command* command = nullptr;
  for (const Command& row : kCommands)
    if (row.name == name) command = &row;
  if (command == nullptr) return channel_.refuse(seq, name, "no command '" + name + "'");
  if (const std::string problem = unmet(command->needs); !problem.empty())
    return channel_.refuse(seq, name, problem);
  Reply reply;
  // The handlers read their arguments without exceptions; whatever one
  // still reads wrongly is the arguments' fault, not the end of the adapter.
  try {
    reply = (this->*command->handle)(arguments);
  } catch (const std::exception& e) {
    reply = refused(std::string("wrong arguments: ") + e.what());
  }
  if (!reply.error.empty()) return channel_.refuse(seq, name, reply.error);
  // The order is response, events, motion. The worker writes its own events, so a motion started
  // any earlier could send its stop ahead of the answer to the request that caused it.
  channel_.respond(seq, name, std::move(reply.body));
  for (json& event : reply.after)
    channel_.event(event["event"].get<std::string>(), std::move(event["body"]));
  if (reply.motion) start(*reply.motion);
}

// Returns an empty string when the need is met. The acquire load pairs with the release store in
// run_motion: once false is read here, what the worker did to the session before that store is
// visible to this thread.
std::string Adapter::unmet(Needs needs) const {
  if (needs == Needs::nothing) return {};
  if (!session_) return "no program is launched";
  if (needs == Needs::stopped && running_.load(std::memory_order_acquire))
    return "the program is running: pause it first";
  return {};
}

Adapter::Reply Adapter::initialize(const json& arguments) {
  const json* lines = field(arguments, "linesStartAt1");
  const json* columns = field(arguments, "columnsStartAt1");
  // Only an explicit false selects counting from 0; a missing field or another value leaves the
  // protocol's default of 1.
  bases_.line = lines != nullptr && *lines == false ? 0 : 1;
  bases_.column = columns != nullptr && *columns == false ? 0 : 1;
  return answer(capabilities());
}

// The program is translated here, so a source that cannot run fails the
// launch with the translation's own words; the client configures the
// breakpoints once `initialized` tells it the program is there.
Adapter::Reply Adapter::launch(const json& arguments) {
  if (session_) return refused("a program is launched already");
  Launch launch;
  if (std::string problem = read_launch(arguments, launch); !problem.empty())
    return refused(problem);
  std::string source, problem;
  if (!read_source(launch.program, source, problem)) return refused(problem);
  vostrel::Options options;
  options.locations = true;
  auto session =
      std::make_unique<vostrel::DebugSession>(source, options, launch.program, launch.arguments);
  const vostrel::Result& translation = session->translation();
  // Sent ahead of the test below, so the client sees the messages whether the launch then fails or
  // succeeds.
  if (!translation.errors.empty())
    channel_.event("output", {{"category", "stderr"}, {"output", translation.errors}});
  if (!session->runnable()) return refused(launch_failure(translation, launch.program));
  // The session is kept only from here on, so a launch that failed leaves session_ empty and
  // another can be tried.
  session_ = std::move(session);
  program_ = launch.program;
  launch_ = std::move(launch);
  Reply reply;
  // The early breakpoints are reported under the ids they were first answered with, so the client
  // can match them: if early_first_id_ is 5, two lines are 5 and 6 again.
  if (!early_breakpoints_.empty()) {
    const json set = breakpoints(session_->set_breakpoints(early_breakpoints_), program_, bases_,
                                 early_first_id_);
    for (const json& breakpoint : set["breakpoints"])
      reply.after.push_back(
          {{"event", "breakpoint"}, {"body", {{"reason", "changed"}, {"breakpoint", breakpoint}}}});
  }
  reply.after.push_back({{"event", "initialized"}, {"body", nullptr}});
  return reply;
}

json Adapter::place_breakpoints(const std::vector<int32_t>& lines) {
  const std::vector<int32_t> set_at = session_->set_breakpoints(lines);
  breakpoint_lines_ = std::set<int32_t>(set_at.begin(), set_at.end());
  // A 0 in set_at stands for a requested line that got no breakpoint, so it is dropped from the
  // set of real lines.
  breakpoint_lines_.erase(0);
  const json body = breakpoints(set_at, program_, bases_, next_breakpoint_id_);
  // Ids advance by the number of lines asked for, set or not, so none is given out twice.
  next_breakpoint_id_ += static_cast<int64_t>(lines.size());
  return body;
}

// Breakpoints asked for while the program runs stop it for a moment: a
// continuing run goes on at once, any other motion stops there as paused.
Adapter::Reply Adapter::set_breakpoints(const json& arguments) {
  std::vector<int32_t> lines;
  if (!read_breakpoint_lines(arguments, bases_, lines))
    return refused("breakpoints must be a list of lines");
  const json* source = field(arguments, "source");
  const json* path = source ? field(*source, "path") : nullptr;
  if (path == nullptr || !path->is_string()) return refused("setBreakpoints needs a source path");
  // Before a launch the lines are only stored, a later request replacing an earlier one. The
  // answer is made from a list of zeros, one for each line, so all are reported as not set yet,
  // under ids reserved for the launch.
  if (!session_) {
    // Set by the launch, which tells of each in a breakpoint event.
    early_breakpoints_ = lines;
    early_first_id_ = next_breakpoint_id_;
    next_breakpoint_id_ += static_cast<int64_t>(lines.size());
    json body = breakpoints(std::vector<int32_t>(lines.size(), 0), path->get<std::string>(), bases_,
                            early_first_id_);
    for (json& breakpoint : body["breakpoints"])
      breakpoint["message"] = "set once the program is launched";
    return answer(std::move(body));
  }
  if (!same_file(path->get<std::string>(), program_)) {
    json body = breakpoints(std::vector<int32_t>(lines.size(), 0), path->get<std::string>(), bases_,
                            next_breakpoint_id_);
    next_breakpoint_id_ += static_cast<int64_t>(lines.size());
    for (json& breakpoint : body["breakpoints"])
      breakpoint["message"] = "not the program being debugged";
    return answer(std::move(body));
  }
  // The requests refused or answered above never reach this point, so a malformed list or another
  // source file does not disturb a running program.
  const bool continuing = motion_ == Motion::continue_ || motion_ == Motion::reverse_continue;
  // The pause is silenced only if the run is to go on. A true result means that the run stopped
  // for this pause and the client was not told, so dispatch starts the same motion again. If it
  // reached a breakpoint first, that stop was reported and stands. After a pause by the user the
  // client is waiting for the stop, so it is neither silenced nor resumed.
  const bool again = interrupt(continuing && !user_paused_);
  Reply reply = answer(place_breakpoints(lines));
  if (again) reply.motion = motion_;
  return reply;
}

Adapter::Reply Adapter::set_exception_breakpoints(const json&) {
  return answer({{"breakpoints", json::array()}});
}

// The program waits at its entry until now. Without stopOnEntry it runs,
// unless a breakpoint is on the statement it waits at.
Adapter::Reply Adapter::configuration_done(const json&) {
  if (configured_) return refused("configurationDone came already");
  configured_ = true;
  Reply reply;
  const vostrel::Stop& stop = session_->current();
  const bool at_breakpoint =
      !stop.stack.empty() &&
      breakpoint_lines_.count(static_cast<int32_t>(stop.stack[0].statement.line));
  // A first stop for another reason than entry is passed on as it is, and report() notes it if the
  // program has already ended; no motion is started from it.
  if (stop.reason != StopReason::entry)
    reply.after = report(stop);
  else if (launch_.stop_on_entry || at_breakpoint)
    reply.after.push_back({{"event", "stopped"},
                           {"body",
                            {{"reason", launch_.stop_on_entry ? "entry" : "breakpoint"},
                             {"threadId", 1},
                             {"allThreadsStopped", true}}}});
  else
    reply.motion = Motion::continue_;
  return reply;
}

Adapter::Reply Adapter::threads(const json&) {
  return answer({{"threads", {{{"id", 1}, {"name", "main"}}}}});
}

Adapter::Reply Adapter::stack_trace(const json& arguments) {
  // Both default to 0, and in the protocol 0 levels asks for all the frames.
  const std::optional<int64_t> start = count(arguments, "startFrame", 0);
  const std::optional<int64_t> levels = count(arguments, "levels", 0);
  if (!start || !levels) return refused("startFrame and levels must be counts");
  return answer(dap::stack_trace(session_->current(), program_, bases_, static_cast<size_t>(*start),
                                 static_cast<size_t>(*levels)));
}

Adapter::Reply Adapter::scopes(const json& arguments) {
  // There is no default frame, so a missing frameId is refused along with a malformed one.
  const std::optional<int64_t> frame = count(arguments, "frameId", std::nullopt);
  const vostrel::Stop& stop = session_->current();
  if (!frame || static_cast<size_t>(*frame) >= stop.stack.size())
    return refused("frameId must name a frame of the stack");
  return answer(dap::scopes(stop, static_cast<size_t>(*frame)));
}

Adapter::Reply Adapter::variables(const json& arguments) {
  const std::optional<int64_t> reference = count(arguments, "variablesReference", std::nullopt);
  // No scope is a frame past any stack, which the check below refuses.
  const ScopeOf none{SIZE_MAX, Scope::parameters};
  // A missing, malformed or unknown reference becomes none, which leaves one range test to refuse
  // them all.
  const ScopeOf scope = reference ? scope_of(*reference).value_or(none) : none;
  const vostrel::Stop& stop = session_->current();
  if (scope.frame >= stop.stack.size())
    return refused("variablesReference must name a scope of the stack");
  return answer(dap::variables(stop.stack[scope.frame], scope.scope));
}

Adapter::Reply Adapter::exception_info(const json&) {
  const vostrel::Stop& stop = session_->current();
  if (!stop.error) return refused("the program is not stopped at a runtime error");
  return answer(dap::exception_info(stop, program_));
}

Adapter::Reply Adapter::continue_(const json&) {
  Reply reply = go(Motion::continue_);
  if (reply.error.empty()) reply.body = {{"allThreadsContinued", true}};
  return reply;
}
Adapter::Reply Adapter::next(const json&) {
  return go(Motion::step_over);
}
Adapter::Reply Adapter::step_in(const json&) {
  return go(Motion::step_in);
}
Adapter::Reply Adapter::step_out(const json&) {
  return go(Motion::step_out);
}
Adapter::Reply Adapter::step_back(const json&) {
  return go(Motion::step_back);
}
Adapter::Reply Adapter::reverse_continue(const json&) {
  return go(Motion::reverse_continue);
}

Adapter::Reply Adapter::go(Motion motion) {
  if (ended_) return refused("the program has ended");
  Reply reply;
  const bool back = motion == Motion::step_back || motion == Motion::reverse_continue;
  // From a stop where the run is over, going forward resumes nothing: the closing events are sent
  // and the program counts as ended. Motions backwards skip this branch, so the client can still
  // step back from such a stop, though no longer once ended_ is set.
  if (!back && run_over(session_->current())) {
    reply.after = error_exit_events();
    ended_ = true;
    return reply;
  }
  reply.motion = motion;
  return reply;
}

Adapter::Reply Adapter::pause(const json&) {
  // With nothing running the request succeeds and does nothing. Otherwise user_paused_ tells a
  // setBreakpoints that follows closely that this stop has to be reported and not resumed.
  if (running_.load(std::memory_order_acquire)) {
    user_paused_ = true;
    session_->pause();
  }
  return {};
}

Adapter::Reply Adapter::terminate(const json&) {
  Reply reply;
  // Waiting for the worker comes first, because its report may still set ended_, and only
  // afterwards is the session free to be stopped. The terminated event is then left out if the
  // program has ended already. None of this needs a launch.
  interrupt(true);
  if (session_ && !ended_) session_->stop();
  if (!ended_) reply.after.push_back({{"event", "terminated"}, {"body", json::object()}});
  ended_ = true;
  return reply;
}

Adapter::Reply Adapter::disconnect(const json& arguments) {
  Reply reply = terminate(arguments);
  // The loop in run() tests this after dispatch has written the answer and its events, so both
  // still go out.
  done_ = true;
  return reply;
}

void Adapter::start(Motion motion) {
  // A finished worker stays in worker_ until it is collected, and may still be writing its events;
  // this waits for that.
  interrupt(false);
  motion_ = motion;
  user_paused_ = false;
  // Set before the thread exists, so that a request read right after this one already finds the
  // program running.
  running_.store(true, std::memory_order_release);
  worker_ = std::async(std::launch::async, &Adapter::run_motion, this, motion);
}

// The events are made before the session is given back, and written after,
// so that a request they prompt finds it free.
void Adapter::run_motion(Motion motion) {
  const vostrel::Stop& stop = session_->resume(motion);
  // Only a stop caused by a pause is kept quiet. A breakpoint, an error or the exit reached first
  // is reported even if silence was asked for.
  silenced_ = stop.reason == StopReason::pause && silence_pause_.load();
  std::vector<json> events;
  if (!silenced_) events = report(stop);
  running_.store(false, std::memory_order_release);
  for (json& event : events)
    channel_.event(event["event"].get<std::string>(), std::move(event["body"]));
}

// Called by the worker before it gives the session back, and by configuration_done on the reading
// thread while no motion runs.
std::vector<json> Adapter::report(const vostrel::Stop& stop) {
  if (stop.reason == StopReason::exited || stop.reason == StopReason::stopped) ended_ = true;
  return stop_events(stop, program_, shown_);
}

// Returns true only if a run was stopped by a pause that was not reported; a worker that is absent
// or stopped for another reason gives false.
bool Adapter::interrupt(bool silently) {
  if (!worker_.valid()) return false;
  // Stored before the pause is asked for, so that the worker sees it when it wakes and decides
  // whether to report.
  silence_pause_.store(silently);
  if (running_.load(std::memory_order_acquire)) session_->pause();
  // Waits even if running_ is already false, as the worker may still be writing events. It also
  // makes silenced_ ready to be read, and the exchange below clears it for the next run.
  worker_.get();
  silence_pause_.store(false);
  return std::exchange(silenced_, false);
}

}  // namespace dap
