#include "driver/diagnostics_document.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "driver/diagnostic_formats.h"
#include "driver/located_setup.h"

namespace {

void write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

// The diagnostics with their offsets in the bytes of the file.
std::vector<vostrel::Diagnostic> in_file(std::vector<vostrel::Diagnostic> diagnostics,
                                         const CrLfSource& source) {
  for (vostrel::Diagnostic& d : diagnostics) {
    d.span = source.in_file(d.span);
    for (vostrel::Note& note : d.notes) note.span = source.in_file(note.span);
    for (vostrel::FixIt& fix : d.fixes) fix.span = source.in_file(fix.span);
  }
  return diagnostics;
}

}  // namespace

void write_diagnostics_document(const Options& options, const vostrel::Result& result,
                                const CrLfSource& source) {
  if (options.diagnostics_format == DiagnosticsFormat::text) return;
  // What else the translation wrote for standard error (the trace, --run's
  // report), then the document.
  write(result.errors);
  const std::string name = source_name(options);
  write(options.diagnostics_format == DiagnosticsFormat::json
            ? diagnostics_json(result.diagnostics, name)
            : diagnostics_sarif(in_file(result.diagnostics, source), name, VOSTREL_VERSION));
}
