// The one fatal path of the translator: scanner failures and translation
// limits end the run here, before "output.c" is opened.
#pragma once

inline constexpr int kFatalExitStatus = 2;

// Writes the message and a newline to standard error and exits with status 2
// through the normal exit path, so buffered diagnostics are flushed first.
[[noreturn]] void fatal_error(const char* message);
