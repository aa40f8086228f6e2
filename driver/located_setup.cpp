#include "driver/located_setup.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "diagnostics/located.h"
#include "scanner/scanner.h"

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

void set_up_located_diagnostics(const Options& options) {
  const bool terminal = standard_error_is_terminal();
  located.enabled = decide(options.locations, terminal);
  located.color = located.enabled && decide(options.color, terminal && !no_color_asked());
  const bool from_stdin = options.source == nullptr || std::strcmp(options.source, "-") == 0;
  located.file_name = from_stdin ? "<stdin>" : options.source;
  located.quote_line = quote_source_line;
}

LocatedChannel run_report_channel(const Options& options) {
  LocatedChannel channel = located;
  channel.enabled = true;
  channel.color = decide(options.color, standard_error_is_terminal() && !no_color_asked());
  channel.record = nullptr;
  return channel;
}
