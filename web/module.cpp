// The playground's way into the library: the page keeps one instance of the
// module and translates each edit with one call of vostrel::translate, with
// no file system and no run of main; its Run button is the same call with
// Options::run. The result stays in the instance's memory until the page has
// read it and frees it.
//
// The diagnostics go to the page as data: the JSON document that
// --diagnostics-format=json writes, with each diagnostic's kind, span and
// every note, so the page reads no located text to find them. The module is
// the command-line program with this entry beside main, so the driver's
// writer of that document is linked in already.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/explanations.h"
#include "driver/diagnostic_formats.h"
#include "vostrel/vostrel.h"

namespace {

// The name the located reports and the document give the source.
constexpr std::string_view kSourceName = "program.src";

// What the page asks for, one bit each.
enum Flag : int {
  kStandardC = 1,
  kLocations = 2,
  kTrace = 4,
  kTreeGraph = 8,
  kRun = 16,
};

// A translation as the page reads it: the library's result and its
// diagnostics as the JSON document.
struct WebResult {
  vostrel::Result result;
  std::string diagnostics;
};

// The program's arguments for Options::run, each ended by a NUL byte.
std::vector<std::string> arguments_of(const char* bytes, std::size_t length) {
  std::vector<std::string> arguments;
  std::string_view rest(bytes, length);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    arguments.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return arguments;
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
    default:
      return web.diagnostics;
  }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE WebResult* vostrel_web_translate(const char* source, std::size_t length,
                                                      int flags, const char* arguments,
                                                      std::size_t arguments_length) {
  vostrel::Options options;
  options.standard_c = (flags & kStandardC) != 0;
  options.locations = (flags & kLocations) != 0;
  options.trace = (flags & kTrace) != 0;
  options.tree_graph = (flags & kTreeGraph) != 0;
  options.run = (flags & kRun) != 0;
  if (options.run) options.arguments = arguments_of(arguments, arguments_length);
  auto* web =
      new WebResult{vostrel::translate(std::string_view(source, length), options, kSourceName), {}};
  web->diagnostics = diagnostics_json(web->result.diagnostics, kSourceName);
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
