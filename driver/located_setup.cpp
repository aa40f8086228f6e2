#include "driver/located_setup.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool standard_error_is_terminal() {
  return isatty(STDERR_FILENO) == 1;
}

bool no_color_asked() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

bool decide(When when, bool automatically) {
  return when == When::always || (when == When::automatic && automatically);
}

}  // namespace

vostrel::Options translation_options(const Options& options) {
  const bool terminal = standard_error_is_terminal();
  vostrel::Options o = options.translation;
  o.locations = decide(options.locations, terminal);
  // --run's report is located even without --locations, coloured alike.
  o.color = decide(options.color, terminal && !no_color_asked());
  o.all_diagnostics = false;
  // A document stands alone on standard error: no located text beside it,
  // and every diagnostic in it.
  if (options.diagnostics_format != DiagnosticsFormat::text) {
    o.locations = false;
    o.color = false;
    o.all_diagnostics = true;
    o.fatal_message = false;
  }
  return o;
}

std::string source_name(const Options& options) {
  const bool from_stdin = options.source == nullptr || std::strcmp(options.source, "-") == 0;
  return from_stdin ? "<stdin>" : options.source;
}
