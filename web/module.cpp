// The playground's way into the library: the page keeps one instance of the
// module and translates each edit with one call of vostrel::translate, with
// no file system and no run of main; its Run button is the same call with
// Options::run. The result stays in the instance's memory until the page has
// read it and frees it.
//
// The diagnostics go to the page as data: the JSON document that
// --diagnostics-format=json writes, with each diagnostic's kind, span and
// every note, so the page reads no located text to find them; and --run's
// report, when the program did not run to its end, as one object of the
// same form. The module is
// the command-line program with this entry beside main, so the driver's
// writer of that document is linked in already.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics/explanations.h"
#include "driver/diagnostic_formats.h"
#include "vostrel/vostrel.h"

namespace {

// The name the located reports and the document give the source.
constexpr std::string_view kSourceName = "program.src";

// The fields of vostrel::Options that the page may set, by their names.
constexpr std::pair<const char*, bool vostrel::Options::*> kSwitches[] = {
    {"standard_c", &vostrel::Options::standard_c},
    {"strict", &vostrel::Options::strict},
    {"quiet", &vostrel::Options::quiet},
    {"locations", &vostrel::Options::locations},
    {"color", &vostrel::Options::color},
    {"warnings_as_errors", &vostrel::Options::warnings_as_errors},
    {"trace", &vostrel::Options::trace},
    {"tree_graph", &vostrel::Options::tree_graph},
    {"line_directives", &vostrel::Options::line_directives},
    {"run", &vostrel::Options::run},
};

// What the page asks for: vostrel::Options as a JSON object with its
// fields' names, {"standard_c": true, "run": true, "arguments": ["48"]};
// "warnings_off" lists the warnings by their names. A field left out, or
// not of its field's type, keeps the library's default.
vostrel::Options options_of(std::string_view text) {
  vostrel::Options options;
  const nlohmann::json asked = nlohmann::json::parse(text, nullptr, false);
  if (!asked.is_object()) return options;
  for (const auto& [name, field] : kSwitches) {
    const auto value = asked.find(name);
    if (value != asked.end() && value->is_boolean()) options.*field = value->get<bool>();
  }
  const auto strings = [&asked](const char* name) {
    std::vector<std::string> values;
    const auto list = asked.find(name);
    if (list == asked.end() || !list->is_array()) return values;
    for (const nlohmann::json& value : *list)
      if (value.is_string()) values.push_back(value.get<std::string>());
    return values;
  };
  options.arguments = strings("arguments");
  for (const std::string& name : strings("warnings_off"))
    for (const vostrel::DiagnosticKindRow& row : vostrel::kDiagnosticKinds)
      if (vostrel::is_named_warning(row.kind) && row.id == name)
        options.warnings_off.push_back(row.kind);
  return options;
}

// A translation as the page reads it: the library's result, its
// diagnostics as the JSON document and --run's report as JSON.
struct WebResult {
  vostrel::Result result;
  std::string diagnostics;
  std::string run_report;
};

// A run as the command line's --run gives it: what the program prints on
// standard output, and the comments on standard error with the located
// reports, in the order they arise; the streams are in memory.
vostrel::Result translate_run(std::string_view source, vostrel::Options& options) {
  char* out_text = nullptr;
  char* err_text = nullptr;
  std::size_t out_length = 0;
  std::size_t err_length = 0;
  std::FILE* out = open_memstream(&out_text, &out_length);
  std::FILE* err = open_memstream(&err_text, &err_length);
  if (out == nullptr || err == nullptr) {
    if (out != nullptr) std::fclose(out);
    if (err != nullptr) std::fclose(err);
    std::free(out_text);
    std::free(err_text);
    return vostrel::translate(source, options, kSourceName);
  }
  options.output_to = out;
  options.comments_to = err;
  options.errors_to = err;
  vostrel::Result result = vostrel::translate(source, options, kSourceName);
  std::fclose(out);
  std::fclose(err);
  result.comments.assign(out_text, out_length);
  result.errors.assign(err_text, err_length);
  std::free(out_text);
  std::free(err_text);
  return result;
}

// The texts of a result, by the number the page names them with.
const std::string& text_of(const WebResult& web, int which) {
  switch (which) {
    case 0:
      return web.result.program;
    case 1:
      return web.result.comments;
    case 2:
      return web.result.errors;
    case 3:
      return web.result.tree;
    case 4:
      return web.diagnostics;
    default:
      return web.run_report;
  }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE WebResult* vostrel_web_translate(const char* source, std::size_t length,
                                                      const char* options,
                                                      std::size_t options_length) {
  vostrel::Options asked = options_of(std::string_view(options, options_length));
  auto* web = new WebResult{
      asked.run ? translate_run(std::string_view(source, length), asked)
                : vostrel::translate(std::string_view(source, length), asked, kSourceName),
      {},
      {}};
  web->diagnostics = diagnostics_json(web->result.diagnostics, kSourceName);
  web->run_report = run_report_json(web->result.run_report, kSourceName);
  return web;
}

EMSCRIPTEN_KEEPALIVE int vostrel_web_status(const WebResult* web) {
  return web->result.status;
}

EMSCRIPTEN_KEEPALIVE const char* vostrel_web_text(const WebResult* web, int which) {
  return text_of(*web, which).data();
}

EMSCRIPTEN_KEEPALIVE std::size_t vostrel_web_length(const WebResult* web, int which) {
  return text_of(*web, which).size();
}

EMSCRIPTEN_KEEPALIVE void vostrel_web_free(WebResult* web) {
  delete web;
}

// The explanation of the diagnostic `code` ("V0302", or a kind's id) as
// `vostrel --explain` prints it, NUL-ended in memory from malloc that the
// page frees; null when no kind has that code. The page shows it from the
// module it already holds, so it needs no network.
EMSCRIPTEN_KEEPALIVE char* vostrel_web_explanation(const char* code, std::size_t length) {
  vostrel::DiagnosticKind kind{};
  if (!vostrel::kind_named(std::string_view(code, length), kind)) return nullptr;
  const std::string text = vostrel::explanation_text(kind);
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}
}
