/*
 * Turns a debugging session's values into Debug Adapter Protocol JSON, and reads the arguments of
 * a launch and of a breakpoint request. Bad arguments come back as a text or false. Lines shift
 * between the session's count from 1 and the client's Bases in both directions. Whether a stop is
 * told as `stopped` or as the end of the run hangs on stopped_reason giving null, which run_over
 * asks too. The caller keeps `shown` and the breakpoint ids between calls.
 */
#include "dap/views.h"

#include <filesystem>
#include <utility>

#include "diagnostics/located.h"
#include "library/run/run.h"

namespace dap {

namespace {

using vostrel::StopReason;

// The result points into `object` and lasts only as long as it does. A key present with the value
// null still gives a pointer, so a null `args` is refused while a missing one is accepted.
const json* field(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// A number stands for its decimal text, as a shell would pass it.
std::optional<std::string> argument_text(const json& argument) {
  if (argument.is_string()) return argument.get<std::string>();
  if (argument.is_number()) return argument.dump();
  return std::nullopt;
}

json source(const std::string& path) {
  return {{"name", std::filesystem::path(path).filename().string()}, {"path", path}};
}

json frame_json(const vostrel::Frame& frame, size_t id, const std::string& path,
                const Bases& bases) {
  const vostrel::SourceSpan& at = frame.statement;
  return {{"id", id},
          {"name", frame.function},
          {"source", source(path)},
          {"line", at.line - 1 + bases.line},
          {"column", at.column - 1 + bases.column},
          {"endLine", at.end_line - 1 + bases.line},
          {"endColumn", at.end_column - 1 + bases.column}};
}

// The located report of a runtime error, without the quoted line: the
// client shows the source itself.
std::string located(const vostrel::RunReport& report, std::string_view name) {
  // The style takes a C string, and a string_view need not end in a NUL, so the name is copied
  // into a string that outlives the style.
  const std::string file(name);
  const vostrel::LocatedStyle style{false, file.c_str()};
  std::string out;
  vostrel::append_located(out, style, report.severity, report.span, report.message,
                          report.notes.empty() ? std::string_view{} : report.notes[0].message,
                          nullptr);
  return out;
}

json output_event(std::string category, std::string text) {
  return {{"event", "output"}, {"body", {{"category", std::move(category)}, {"output", text}}}};
}

// The stopped event's reason for a stop the program can go on from, or
// look around at after a runtime error.
const char* stopped_reason(StopReason reason) {
  switch (reason) {
    case StopReason::entry:
      return "entry";
    case StopReason::step:
      return "step";
    case StopReason::breakpoint:
      return "breakpoint";
    case StopReason::pause:
    case StopReason::budget:
      return "pause";
    case StopReason::step_limit:
    case StopReason::runtime_error:
      return "exception";
    // Null is how run_over and stop_events learn that the run has ended.
    case StopReason::exited:
    case StopReason::stopped:
      break;
  }
  return nullptr;
}

}  // namespace

// `launch` is filled as the fields are read, so after a problem it may hold the new program and
// some of the arguments; use it only when the answer is empty.
std::string read_launch(const json& arguments, Launch& launch) {
  const json* program = field(arguments, "program");
  if (program == nullptr || !program->is_string() || program->get<std::string>().empty())
    return "launch needs a program: the path of the source to run";
  launch.program = program->get<std::string>();
  launch.arguments.clear();
  if (const json* args = field(arguments, "args")) {
    if (!args->is_array()) return "args must be a list of strings or numbers";
    for (const json& argument : *args) {
      std::optional<std::string> text = argument_text(argument);
      if (!text) return "args must be a list of strings or numbers";
      launch.arguments.push_back(std::move(*text));
    }
  }
  const json* stop_on_entry = field(arguments, "stopOnEntry");
  if (stop_on_entry != nullptr && !stop_on_entry->is_boolean())
    return "stopOnEntry must be true or false";
  launch.stop_on_entry = stop_on_entry != nullptr && stop_on_entry->get<bool>();
  return {};
}

// The lines are the breakpoints' `line`s; the older `lines` list is read
// when there are no breakpoints.
bool read_breakpoint_lines(const json& arguments, const Bases& bases, std::vector<int32_t>& lines) {
  lines.clear();
  const json* list = field(arguments, "breakpoints");
  // An empty `breakpoints` list still counts as given: it yields no lines and does not fall back
  // to `lines`.
  const bool objects = list != nullptr;
  if (!objects) list = field(arguments, "lines");
  if (list == nullptr) return true;
  if (!list->is_array()) return false;
  for (const json& entry : *list) {
    const json* line = objects ? field(entry, "line") : &entry;
    if (line == nullptr || !line->is_number_integer()) return false;
    const int64_t at = line->get<int64_t>() - bases.line + 1;
    if (at < 1 || at > INT32_MAX) return false;
    lines.push_back(static_cast<int32_t>(at));
  }
  return true;
}

json breakpoints(const std::vector<int32_t>& set_at, const std::string& path, const Bases& bases,
                 int64_t first_id) {
  json list = json::array();
  // A line of 0 uses up an id too, so ids follow the order of the list: from first_id 5, three
  // lines get 5, 6 and 7.
  for (int32_t line : set_at) {
    json breakpoint = {{"id", first_id++}, {"verified", line != 0}, {"source", source(path)}};
    if (line != 0)
      breakpoint["line"] = line - 1 + bases.line;
    else
      breakpoint["message"] = "no statement follows this line";
    list.push_back(std::move(breakpoint));
  }
  return {{"breakpoints", std::move(list)}};
}

int64_t scope_reference(size_t frame, Scope scope) {
  // Frame 0 gets 1 and 2, frame 1 gets 3 and 4. Zero is never given, since the protocol reads a
  // variablesReference of 0 as nothing to expand.
  return static_cast<int64_t>(frame) * 2 + (scope == Scope::parameters ? 1 : 2);
}

std::optional<ScopeOf> scope_of(int64_t reference) {
  if (reference < 1) return std::nullopt;
  // Undoes scope_reference: 4 gives index 3, so frame 1 and, 3 being odd, its variables. Whether
  // the stack has such a frame is left to the caller.
  const auto index = static_cast<size_t>(reference - 1);
  return ScopeOf{index / 2, index % 2 == 0 ? Scope::parameters : Scope::variables};
}

json stack_trace(const vostrel::Stop& stop, const std::string& path, const Bases& bases,
                 size_t start, size_t levels) {
  json frames = json::array();
  // The id is the index in the whole stack, whatever `start` was. With start 2 and levels 3,
  // frames 2, 3 and 4 go out, or fewer when the stack ends sooner.
  for (size_t i = start; i < stop.stack.size() && (levels == 0 || i < start + levels); ++i)
    frames.push_back(frame_json(stop.stack[i], i, path, bases));
  return {{"stackFrames", std::move(frames)}, {"totalFrames", stop.stack.size()}};
}

// `frame` must be a valid index into stop.stack; it is not checked here.
json scopes(const vostrel::Stop& stop, size_t frame) {
  size_t counts[2] = {0, 0};
  for (const vostrel::Variable& variable : stop.stack[frame].variables)
    ++counts[variable.parameter ? 0 : 1];
  return {{"scopes",
           {{{"name", "Parameters"},
             {"presentationHint", "arguments"},
             {"variablesReference", scope_reference(frame, Scope::parameters)},
             {"namedVariables", counts[0]},
             {"expensive", false}},
            {{"name", "Variables"},
             {"presentationHint", "locals"},
             {"variablesReference", scope_reference(frame, Scope::variables)},
             {"namedVariables", counts[1]},
             {"expensive", false}}}}};
}

std::string value_text(const vostrel::Variable& variable) {
  return variable.value ? std::to_string(*variable.value) : "unset";
}

json variables(const vostrel::Frame& frame, Scope scope) {
  json list = json::array();
  for (const vostrel::Variable& variable : frame.variables)
    if (variable.parameter == (scope == Scope::parameters))
      list.push_back(
          {{"name", variable.name}, {"value", value_text(variable)}, {"variablesReference", 0}});
  return {{"variables", std::move(list)}};
}

// A stop with an error counts as over even though stop_events reports it as `stopped`.
bool run_over(const vostrel::Stop& stop) {
  return stopped_reason(stop.reason) == nullptr || stop.error.has_value();
}

std::vector<json> stop_events(const vostrel::Stop& stop, std::string_view name, size_t& shown) {
  std::vector<json> events;
  // A step back goes to a stop that had printed less: nothing is taken back.
  if (stop.output.size() > shown) {
    // With 10 bytes shown and 14 printed, the last 4 go out. After a step back `shown` keeps its
    // high mark, so going forward again does not repeat that output.
    events.push_back(output_event("stdout", stop.output.substr(shown)));
    shown = stop.output.size();
  }
  if (stop.error) events.push_back(output_event("stderr", located(*stop.error, name)));
  if (const char* reason = stopped_reason(stop.reason)) {
    json body = {{"reason", reason}, {"threadId", 1}, {"allThreadsStopped", true}};
    if (stop.error) {
      body["description"] = stop.error->message;
      body["text"] = stop.error->message;
    }
    events.push_back({{"event", "stopped"}, {"body", std::move(body)}});
    return events;
  }
  // StopReason::stopped gives `terminated` alone, with no exit code.
  if (stop.reason == StopReason::exited)
    events.push_back({{"event", "exited"}, {"body", {{"exitCode", stop.status}}}});
  events.push_back({{"event", "terminated"}, {"body", json::object()}});
  return events;
}

std::vector<json> error_exit_events() {
  return {{{"event", "exited"}, {"body", {{"exitCode", vostrel_run::kExitRuntimeError}}}},
          {{"event", "terminated"}, {"body", json::object()}}};
}

json exception_info(const vostrel::Stop& stop, std::string_view name) {
  // The stop must hold an error: the optional is read without a check.
  const vostrel::RunReport& error = *stop.error;
  return {{"exceptionId", stop.reason == StopReason::step_limit ? "step limit" : "runtime error"},
          {"description", error.message},
          {"breakMode", "always"},
          {"details", {{"message", error.message}, {"stackTrace", located(error, name)}}}};
}

std::string launch_failure(const vostrel::Result& translation, std::string_view name) {
  if (translation.run_report) {
    std::string text = located(*translation.run_report, name);
    // Without a newline find gives npos, and substr then keeps the whole text.
    return text.substr(0, text.find('\n'));
  }
  // A translation that stopped reports why on its first line.
  const std::string& errors = translation.errors;
  if (!errors.empty()) return errors.substr(0, errors.find('\n'));
  return std::string(name) + ": the program cannot run";
}

}  // namespace dap
