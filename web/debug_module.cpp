// The playground's way into the step debugger: a vostrel::DebugSession per
// run, which the page's run worker drives a slice of statements at a time,
// so that a Stop or a breakpoint set meanwhile is heard between slices and a
// program that never ends holds nothing up.
//
// Every answer that is more than a number is a JSON text, NUL-ended, kept in
// the session until the next call that answers one; the page copies it out
// at once. Counts of statements come as doubles, which JavaScript's numbers
// are, and are exact up to 2^53.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics/located.h"
#include "driver/diagnostic_formats.h"
#include "vostrel/debug.h"
#include "vostrel/vostrel.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kSourceName = "program.src";

// A session with the source it was made from (for the located report's
// quoted line) and the last answer given.
struct WebSession {
  std::string source;
  vostrel::DebugSession session;
  std::string reply;
};

// The page's motions by number, in the order of vostrel::Motion.
constexpr vostrel::Motion kMotions[] = {
    vostrel::Motion::step_in,   vostrel::Motion::step_over, vostrel::Motion::step_out,
    vostrel::Motion::continue_, vostrel::Motion::step_back, vostrel::Motion::reverse_continue,
};

const char* reason_name(vostrel::StopReason reason) {
  switch (reason) {
    case vostrel::StopReason::entry:
      return "entry";
    case vostrel::StopReason::step:
      return "step";
    case vostrel::StopReason::breakpoint:
      return "breakpoint";
    case vostrel::StopReason::pause:
      return "pause";
    case vostrel::StopReason::budget:
      return "budget";
    case vostrel::StopReason::step_limit:
      return "step_limit";
    case vostrel::StopReason::runtime_error:
      return "runtime_error";
    case vostrel::StopReason::exited:
      return "exited";
    case vostrel::StopReason::stopped:
      return "stopped";
  }
  return "stopped";
}

Json span_json(const vostrel::SourceSpan& span) {
  return {{"line", span.line},
          {"column", span.column},
          {"end_line", span.end_line},
          {"end_column", span.end_column}};
}

Json variable_json(const vostrel::Variable& variable) {
  return {{"name", variable.name},
          {"parameter", variable.parameter},
          {"value", variable.value ? Json(*variable.value) : Json(nullptr)},
          {"unset", !variable.value.has_value()},
          {"changed", variable.changed}};
}

Json frame_json(const vostrel::Frame& frame) {
  Json variables = Json::array();
  for (const vostrel::Variable& variable : frame.variables)
    variables.push_back(variable_json(variable));
  return {{"function", frame.function},
          {"call_site", span_json(frame.call_site)},
          {"statement", span_json(frame.statement)},
          {"output_line", frame.output_line},
          {"loop", frame.loop ? span_json(*frame.loop) : Json(nullptr)},
          {"variables", std::move(variables)}};
}

// The source's line `line` (from 1), for the located report's quote.
std::string line_of(std::string_view source, int64_t line) {
  size_t from = 0;
  for (int64_t at = 1; at < line && from != std::string_view::npos; ++at) {
    from = source.find('\n', from);
    if (from != std::string_view::npos) ++from;
  }
  if (from == std::string_view::npos || from > source.size()) return {};
  const size_t to = source.find('\n', from);
  return std::string(source.substr(from, to == std::string_view::npos ? to : to - from));
}

// The report as --run's standard error words it, for the page's pane of it.
std::string located(const WebSession& web, const vostrel::RunReport& report) {
  std::string text;
  const std::string quoted = line_of(web.source, report.span.line);
  std::string_view note;
  if (!report.notes.empty()) note = report.notes.front().message;
  vostrel::append_located(text, {false, kSourceName}, report.severity, report.span, report.message,
                          note, &quoted);
  return text;
}

Json stop_json(const WebSession& web, const vostrel::Stop& stop) {
  Json stack = Json::array();
  for (const vostrel::Frame& frame : stop.stack) stack.push_back(frame_json(frame));
  const bool failed = stop.error.has_value();
  return {{"reason", reason_name(stop.reason)},
          {"stack", std::move(stack)},
          {"output", stop.output},
          {"status", stop.status},
          {"error", Json::parse(run_report_json(stop.error, kSourceName))},
          {"located", failed ? located(web, *stop.error) : std::string()},
          {"steps", stop.steps},
          {"history", stop.history}};
}

// What the page needs of the translation besides the stops: whether the
// program runs, and if not the report why, with what the command line
// prints for the translation.
Json translation_json(const WebSession& web) {
  const vostrel::Result& result = web.session.translation();
  const std::optional<vostrel::RunReport>& report = result.run_report;
  return {{"runnable", web.session.runnable()},
          {"status", result.status},
          {"program", result.program},
          {"comments", result.comments},
          {"errors", result.errors},
          {"report", Json::parse(run_report_json(report, kSourceName))},
          {"located", report ? located(web, *report) : std::string()}};
}

const char* answer(WebSession& web, const Json& reply) {
  web.reply = reply.dump(-1, ' ', false, Json::error_handler_t::replace);
  return web.reply.c_str();
}

// What the page asks for: {"standard_c": true, "arguments": ["48"]}.
vostrel::Options debug_options(const Json& asked) {
  vostrel::Options options;
  options.locations = true;
  const auto standard_c = asked.find("standard_c");
  if (standard_c != asked.end() && standard_c->is_boolean())
    options.standard_c = standard_c->get<bool>();
  return options;
}

std::vector<std::string> arguments_of(const Json& asked) {
  std::vector<std::string> arguments;
  const auto list = asked.find("arguments");
  if (list == asked.end() || !list->is_array()) return arguments;
  for (const Json& value : *list)
    if (value.is_string()) arguments.push_back(value.get<std::string>());
  return arguments;
}

uint64_t count_of(double count) {
  return count > 0 ? static_cast<uint64_t>(count) : 0;
}

}  // namespace

extern "C" {

// The steps an unattended run may take before it is stopped: the
// library's figure, which the page and its guide state.
EMSCRIPTEN_KEEPALIVE double vostrel_debug_step_limit() {
  return static_cast<double>(vostrel::kDefaultMaxSteps);
}

// A session for `source` with the options as JSON; stopped at the entry
// when the program can run. vostrel_debug_translation says how it went.
EMSCRIPTEN_KEEPALIVE WebSession* vostrel_debug_start(const char* source, std::size_t length,
                                                     const char* options,
                                                     std::size_t options_length) {
  Json asked = Json::parse(std::string_view(options, options_length), nullptr, false);
  if (!asked.is_object()) asked = Json::object();
  const std::string text(source, length);
  const vostrel::Options chosen = debug_options(asked);
  return new WebSession{
      text, vostrel::DebugSession(text, chosen, kSourceName, arguments_of(asked)), {}};
}

EMSCRIPTEN_KEEPALIVE const char* vostrel_debug_translation(WebSession* web) {
  return answer(*web, translation_json(*web));
}

// Lines as a JSON array; answers, per line, where the breakpoint is set (0
// where no statement follows).
EMSCRIPTEN_KEEPALIVE const char* vostrel_debug_breakpoints(WebSession* web, const char* lines,
                                                           std::size_t length) {
  const Json asked = Json::parse(std::string_view(lines, length), nullptr, false);
  std::vector<int32_t> wanted;
  if (asked.is_array())
    for (const Json& line : asked)
      if (line.is_number_integer()) wanted.push_back(line.get<int32_t>());
  return answer(*web, Json(web->session.set_breakpoints(wanted)));
}

EMSCRIPTEN_KEEPALIVE void vostrel_debug_set_step_limit(WebSession* web, double steps) {
  web->session.set_step_limit(count_of(steps));
}

// Goes on by the motion numbered as kMotions, for at most `budget`
// statements; answers only the reason's number, so that a slice that ran
// out of its budget costs no JSON.
EMSCRIPTEN_KEEPALIVE int vostrel_debug_resume(WebSession* web, int motion, double budget) {
  const int last = static_cast<int>(std::size(kMotions)) - 1;
  const vostrel::Motion asked = kMotions[motion < 0 || motion > last ? 0 : motion];
  return static_cast<int>(web->session.resume(asked, count_of(budget)).reason);
}

EMSCRIPTEN_KEEPALIVE int vostrel_debug_run_to(WebSession* web, int line, double budget) {
  return static_cast<int>(web->session.run_to(line, count_of(budget)).reason);
}

EMSCRIPTEN_KEEPALIVE const char* vostrel_debug_stop(WebSession* web) {
  return answer(*web, stop_json(*web, web->session.stop()));
}

EMSCRIPTEN_KEEPALIVE const char* vostrel_debug_current(WebSession* web) {
  return answer(*web, stop_json(*web, web->session.current()));
}

EMSCRIPTEN_KEEPALIVE void vostrel_debug_free(WebSession* web) {
  delete web;
}
}
