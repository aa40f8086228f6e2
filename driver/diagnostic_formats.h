// The diagnostics of a translation in forms that tools read rather than
// people: one JSON document, or a SARIF 2.1.0 log (what code-scanning
// services and editors import). Both are views of the diagnostics the
// translation reports, the located text's own list, one entry per
// diagnostic, in the order they arose.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vostrel/vostrel.h"

enum class DiagnosticsFormat { text, json, sarif };

// What each kind of diagnostic means, as the rules of a SARIF log describe
// the kinds of its results.
std::string_view kind_description(vostrel::DiagnosticKind kind);

// The JSON document: an array of objects with kind, severity, message (as
// the located report words it), name, file, line, column, end_line,
// end_column and notes (each with its message and place). Ends with a
// newline.
std::string diagnostics_json(std::span<const vostrel::Diagnostic> diagnostics,
                             std::string_view file);

// --run's report (vostrel::Result::run_report) as one object of the same
// form, less the kind, the code and the name; "null" when there is none.
std::string run_report_json(const std::optional<vostrel::RunReport>& report, std::string_view file);

// The SARIF 2.1.0 log of one run of vostrel (at `version`) on `file`: one
// result per diagnostic, its rule the diagnostic's kind, its region the
// diagnostic's span, its notes as related locations. "<stdin>" has no URI;
// its location is described instead. Ends with a newline.
std::string diagnostics_sarif(std::span<const vostrel::Diagnostic> diagnostics,
                              std::string_view file, std::string_view version);
