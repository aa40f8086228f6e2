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

// What the translation wrote for standard error, less the line that repeats
// a fatal failure's message: the document holds it.
std::string_view besides_the_document(const vostrel::Result& result) {
  std::string_view errors = result.errors;
  for (const vostrel::Diagnostic& d : result.diagnostics) {
    if (!vostrel::kind_row(d.kind).fatal) continue;
    const std::string line = d.message + "\n";
    if (errors.ends_with(line)) errors.remove_suffix(line.size());
  }
  return errors;
}

}  // namespace

void write_diagnostics_document(const Options& options, const vostrel::Result& result) {
  if (options.diagnostics_format == DiagnosticsFormat::text) return;
  write(besides_the_document(result));
  const std::string name = source_name(options);
  write(options.diagnostics_format == DiagnosticsFormat::json
            ? diagnostics_json(result.diagnostics, name)
            : diagnostics_sarif(result.diagnostics, name, VOSTREL_VERSION));
}
