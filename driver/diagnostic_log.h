// The diagnostics of the run kept for a machine-readable form
// (--diagnostics-format=json or sarif) and written as one document on
// standard error: after the parse, or, when a fatal failure ends the run
// inside it, as the process exits.
#pragma once

#include "driver/diagnostic_formats.h"

// Keeps every diagnostic the located channel reports from now on, for a
// document of `format` about `file`; the text form keeps nothing.
void start_diagnostic_log(DiagnosticsFormat format, const char* file);

// Writes the document, once; nothing when no log was started.
void finish_diagnostic_log();

// A located report as the machine-readable forms give it: its kind read
// from the message's wording, the name it concerns from the first quoted
// text in it.
FormattedDiagnostic formatted(const LocatedRecord& record);
