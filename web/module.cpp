// The playground's way into the library: the page keeps one instance of the
// module and translates each edit with one call of vostrel::translate, with
// no file system and no run of main. The result stays in the instance's
// memory until the page has read it and frees it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "vostrel/vostrel.h"

namespace {

// What the page asks for, one bit each.
enum Flag : int {
  kStandardC = 1,
  kLocations = 2,
  kTrace = 4,
  kTreeGraph = 8,
};

// The texts of a result, by the number the page names them with.
const std::string& text_of(const vostrel::Result& result, int which) {
  switch (which) {
    case 0:
      return result.program;
    case 1:
      return result.comments;
    case 2:
      return result.errors;
    default:
      return result.tree;
  }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE vostrel::Result* vostrel_web_translate(const char* source, std::size_t length,
                                                            int flags) {
  vostrel::Options options;
  options.standard_c = (flags & kStandardC) != 0;
  options.locations = (flags & kLocations) != 0;
  options.trace = (flags & kTrace) != 0;
  options.tree_graph = (flags & kTreeGraph) != 0;
  return new vostrel::Result(
      vostrel::translate(std::string_view(source, length), options, "program.src"));
}

EMSCRIPTEN_KEEPALIVE int vostrel_web_status(const vostrel::Result* result) {
  return result->status;
}

EMSCRIPTEN_KEEPALIVE const char* vostrel_web_text(const vostrel::Result* result, int which) {
  return text_of(*result, which).data();
}

EMSCRIPTEN_KEEPALIVE std::size_t vostrel_web_length(const vostrel::Result* result, int which) {
  return text_of(*result, which).size();
}

EMSCRIPTEN_KEEPALIVE void vostrel_web_free(vostrel::Result* result) {
  delete result;
}
}
