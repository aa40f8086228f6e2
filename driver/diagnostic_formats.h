// The diagnostics of a translation in forms that tools read rather than
// people: one JSON document, or a SARIF 2.1.0 log (what code-scanning
// services and editors import). Both are views of the same list that the
// located text on standard error shows, one entry per diagnostic, in the
// order they arose.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/located.h"
#include "diagnostics/position.h"

enum class DiagnosticsFormat { text, json, sarif };

// One diagnostic as the machine-readable forms give it.
struct FormattedDiagnostic {
  std::string_view kind;  // the stable id of its kind: "undeclared-in-expression"
  Severity severity;
  std::string message;  // as the located report words it
  std::string name;     // the name or token it concerns; empty when none
  SourceSpan span;
  std::vector<std::string> notes;  // each at the diagnostic's own span
};

// Every kind a diagnostic can have, with what it means: the rules of a
// SARIF log describe the kinds of its results with these.
struct DiagnosticKindInfo {
  std::string_view id;
  Severity severity;
  std::string_view description;
};
std::span<const DiagnosticKindInfo> diagnostic_kinds();

// The JSON document: an array of objects with kind, severity, message, name,
// file, line, column, end_line, end_column and notes. Ends with a newline.
std::string diagnostics_json(std::span<const FormattedDiagnostic> diagnostics,
                             std::string_view file);

// The SARIF 2.1.0 log of one run of vostrel (at `version`) on `file`: one
// result per diagnostic, its rule the diagnostic's kind, its region the
// diagnostic's span, its notes as related locations. "<stdin>" has no URI;
// its location is described instead. Ends with a newline.
std::string diagnostics_sarif(std::span<const FormattedDiagnostic> diagnostics,
                              std::string_view file, std::string_view version);
