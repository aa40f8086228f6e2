#include "driver/format_run.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "diagnostics/exit_status.h"
#include "diagnostics/fatal.h"
#include "diagnostics/located.h"
#include "driver/located_setup.h"
#include "driver/source_file.h"
#include "driver/standard_streams.h"
#include "vostrel/format.h"

namespace {

int format(const Options& options, bool output_closed) {
  const std::string file_name = source_name(options);
  const vostrel::FormatResult result = vostrel::format_stream(open_source(options.source));
  if (result.read_error != 0)
    fatal_exit(kExitFatal, "vostrel: cannot read '%s': %s\n", file_name.c_str(),
               std::strerror(result.read_error));
  if (result.formatted) {
    // A full disk must not pass for a formatted source: a caller that
    // replaces the source with this output would lose it; so must a closed
    // standard output, which the run found open on /dev/null.
    if (output_closed) standard_output_closed();
    write_standard_output(result.text);
    check_standard_output();
    return kExitSuccess;
  }
  // Refused with the located report, whatever --locations says: it is the
  // only thing this run prints.
  Options located_options = options;
  located_options.locations = When::always;
  const vostrel::LocatedStyle style{translation_options(located_options).color, file_name.c_str()};
  const vostrel::SourceSpan where = {
      0, 0, result.line, result.column, result.end_line, result.end_column};
  std::string report;
  vostrel::append_located(report, style, vostrel::Severity::error, where, result.error, {},
                          &result.quoted_line);
  std::fwrite(report.data(), 1, report.size(), stderr);
  return kExitIncomplete;
}

}  // namespace

int run_format(const Options& options, bool output_closed) {
  // The formatted text is held until it is whole; when memory runs out, the
  // run ends as a translation's does, with its message and status.
  try {
    return format(options, output_closed);
  } catch (const std::bad_alloc&) {
    fatal_exit(kExitFatal, "out of dynamic memory\n");
  }
}
