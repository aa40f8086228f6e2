#include "driver/format_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "diagnostics/exit_status.h"
#include "diagnostics/fatal.h"
#include "diagnostics/located.h"
#include "driver/located_setup.h"
#include "driver/source_file.h"
#include "vostrel/format.h"

namespace {

std::string read_all(std::FILE* source, const char* name) {
  std::string text;
  char block[8192];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, source)) > 0) text.append(block, got);
  if (std::ferror(source))
    fatal_exit(kExitFatal, "vostrel: cannot read '%s': %s\n", name, std::strerror(errno));
  return text;
}

// The line `line` of the text, without its newline.
std::string line_of(const std::string& text, int32_t line) {
  size_t start = 0;
  for (int32_t l = 1; l < line && start != std::string::npos; ++l) {
    start = text.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos || start > text.size()) return {};
  return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

int run_format(const Options& options) {
  const std::string text = read_all(open_source(options.source), source_name(options).c_str());
  const vostrel::FormatResult result = vostrel::format_source(text);
  if (result.formatted) {
    std::fwrite(result.text.data(), 1, result.text.size(), stdout);
    return kExitSuccess;
  }
  // Refused with the located report, whatever --locations says: it is the
  // only thing this run prints.
  Options located_options = options;
  located_options.locations = When::always;
  const std::string file_name = source_name(options);
  const vostrel::LocatedStyle style{translation_options(located_options).color, file_name.c_str()};
  const std::string line = line_of(text, result.line);
  const vostrel::SourceSpan where = {
      0, 0, result.line, result.column, result.end_line, result.end_column};
  std::string report;
  vostrel::append_located(report, style, vostrel::Severity::error, where, result.error, {}, &line);
  std::fwrite(report.data(), 1, report.size(), stderr);
  return kExitIncomplete;
}
