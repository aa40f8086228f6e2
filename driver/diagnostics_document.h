// The diagnostics of a run as one document on standard error, for
// --diagnostics-format=json or sarif.
#pragma once

#include "driver/crlf_source.h"
#include "driver/options.h"
#include "vostrel/vostrel.h"

// Writes the document of `result`'s diagnostics in the form the options
// ask for, after what the run wrote to standard error besides the located
// reports (the trace); nothing for the text form. The SARIF log's byte
// offsets count the CRs of the CR LF line ends that `source` saw.
void write_diagnostics_document(const Options& options, const vostrel::Result& result,
                                const CrLfSource& source);
