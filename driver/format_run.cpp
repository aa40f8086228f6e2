#include "driver/format_run.h"

#include <algorithm>
#include <cerrno>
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

// A NUL byte or a byte above 127 ends the source wherever it stands, so
// the text is read up to the first one and no further: what follows is no
// part of the program, and an endless device such as /dev/zero ends there.
bool ends_source(char byte) {
  return byte == '\0' || static_cast<unsigned char>(byte) > 127;
}

std::string read_all(std::FILE* source, const char* name) {
  std::string text;
  char block[8192];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, source)) > 0) {
    const char* end = std::find_if(block, block + got, ends_source);
    if (end != block + got) return text.append(block, static_cast<size_t>(end + 1 - block)), text;
    text.append(block, got);
  }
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
  std::string shown = text.substr(start, text.find('\n', start) - start);
  if (shown.ends_with('\r')) shown.pop_back();  // of a CR LF line end
  return shown;
}

int format(const Options& options) {
  const std::string text = read_all(open_source(options.source), source_name(options).c_str());
  const vostrel::FormatResult result = vostrel::format_source(text);
  if (result.formatted) {
    // A full disk must not pass for a formatted source: a caller that
    // replaces the source with this output would lose it.
    write_standard_output(result.text);
    check_standard_output();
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

}  // namespace

int run_format(const Options& options) {
  // The whole source is held in memory; when memory runs out, the run ends
  // as a translation's does, with its message and status.
  try {
    return format(options);
  } catch (const std::bad_alloc&) {
    fatal_exit(kExitFatal, "out of dynamic memory\n");
  }
}
