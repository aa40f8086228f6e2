// The one path that ends a run early. Usage errors, a source that cannot be
// read, scanner failures and translation limits end here before the C
// program is opened, and so do an output file or a standard output that
// cannot be written; nothing else in the translator calls exit.
#pragma once

#include "diagnostics/exit_status.h"

// Writes the formatted message to standard error and exits with `status`
// through the normal exit path, so buffered diagnostics are flushed first.
[[noreturn]] [[gnu::format(printf, 2, 3)]] void fatal_exit(int status, const char* format, ...);

// The scanner's and the translation limits' form: the message and a newline
// on standard error, exit status kExitFatal; with the located channel on,
// the message is located there instead.
[[noreturn]] void fatal_error(const char* message);
