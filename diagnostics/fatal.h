// The one path that ends a run of the command line early: usage errors, a
// source that cannot be read, a translation that stopped, and an output file
// or a standard output that cannot be written. A translation itself never
// ends the process: its fatal failures are results.
#pragma once

#include "diagnostics/exit_status.h"

// Writes the formatted message to standard error and exits with `status`
// through the normal exit path, so buffered diagnostics are flushed first.
[[noreturn]] [[gnu::format(printf, 2, 3)]] void fatal_exit(int status, const char* format, ...);
