// What a debugging session holds, in the protocol's JSON: the launch's
// arguments read, the stack, scopes and variables of a stop, and the events
// a stop gives. Each is a function of its values, so the adapter's threads
// share none of it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vostrel/debug.h"

namespace dap {

using nlohmann::json;

// Where the client counts lines and columns from (initialize's
// linesStartAt1 and columnsStartAt1); the session counts from 1.
struct Bases {
  int64_t line = 1;
  int64_t column = 1;
};

struct Launch {
  std::string program;  // the source's path
  std::vector<std::string> arguments;
  bool stop_on_entry = false;
};

// launch's arguments; the problem when they are not what launch takes (no
// program, an argument neither a string nor a number), else empty.
std::string read_launch(const json& arguments, Launch& launch);

// The source's lines a setBreakpoints asks for, in the session's counting;
// false when they are not there or not numbers.
bool read_breakpoint_lines(const json& arguments, const Bases& bases, std::vector<int32_t>& lines);
// setBreakpoints' answer: per line asked, the line it was set at (0 when no
// statement follows it), with ids counted on from `first_id`.
json breakpoints(const std::vector<int32_t>& set_at, const std::string& path, const Bases& bases,
                 int64_t first_id);

// A frame's two scopes each have a variables reference: the frame's place
// in the stop's stack and which of them.
enum class Scope { parameters, variables };
int64_t scope_reference(size_t frame, Scope scope);
struct ScopeOf {
  size_t frame = 0;
  Scope scope = Scope::parameters;
};
std::optional<ScopeOf> scope_of(int64_t reference);

// stackTrace's answer for a stop: its frames innermost first, from
// `start` on, at most `levels` of them (0: all).
json stack_trace(const vostrel::Stop& stop, const std::string& path, const Bases& bases,
                 size_t start, size_t levels);
json scopes(const vostrel::Stop& stop, size_t frame);
json variables(const vostrel::Frame& frame, Scope scope);
// A variable's value as the client shows it: the number, or "unset" for a
// variable that no assignment has set.
std::string value_text(const vostrel::Variable& variable);

// The events that tell a client of a stop: what the program printed since
// `shown` bytes of its output (which becomes the output's length), then
// `stopped`, or `exited` and `terminated` once the run is over.
std::vector<json> stop_events(const vostrel::Stop& stop, std::string_view name, size_t& shown);
// The events that end a run stopped at a runtime error once the client
// goes on forward: `exited` with the status --run gives it, `terminated`.
std::vector<json> error_exit_events();
// exceptionInfo's answer for a stop at a runtime error.
json exception_info(const vostrel::Stop& stop, std::string_view name);
// Whether the run is over at this stop: nothing but stepping back goes on.
bool run_over(const vostrel::Stop& stop);

// Why a source cannot be debugged, as the located report's first line
// words it ("prog.src:3:5: error: program not run: ...").
std::string launch_failure(const vostrel::Result& translation, std::string_view name);

}  // namespace dap
