#include "driver/diagnostics_document.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "driver/diagnostic_formats.h"
#include "driver/located_setup.h"

namespace {

void write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

}  // namespace

void write_diagnostics_document(const Options& options, const vostrel::Result& result) {
  if (options.diagnostics_format == DiagnosticsFormat::text) return;
  // What else the translation wrote for standard error (the trace, --run's
  // report), then the document.
  write(result.errors);
  const std::string name = source_name(options);
  write(options.diagnostics_format == DiagnosticsFormat::json
            ? diagnostics_json(result.diagnostics, name)
            : diagnostics_sarif(result.diagnostics, name, VOSTREL_VERSION));
}
