// vostrel --format: the source in its canonical layout on standard output.
#pragma once

#include "driver/options.h"

// Formats the source the options name. Returns kExitSuccess with the text
// on standard output; a source the grammar does not accept is reported on
// standard error as a located error, with nothing on standard output, and
// gives kExitIncomplete. The source is read up to its first NUL byte or
// byte above 127, which ends it, or up to the token a syntax error stops at. A source that cannot
// be read, or exhausted memory, ends the run as a translation's would (kExitFatal); a standard
// output that cannot be written, or one that was closed when the run
// started (`output_closed`), ends it with kExitOutputFailure.
int run_format(const Options& options, bool output_closed);
