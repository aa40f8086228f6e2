// The exit statuses of vostrel: what a caller can tell from a finished run.
#pragma once

// The parse reached the end of the source and every file was written;
// repaired problems are warnings and leave this status.
inline constexpr int kExitSuccess = 0;
// The C program was written but the parse stopped early (a syntax error or
// a parser stack overflow), so it is incomplete; with --strict, also any
// repair.
inline constexpr int kExitIncomplete = 1;
// The C program could not be created or written, or standard output (the
// diagnostics) could not be written.
inline constexpr int kExitOutputFailure = 1;
// The run ended on the fatal path before the C program was opened: a source
// that cannot be opened or read, a scanner failure, exhausted memory or a
// translation limit.
inline constexpr int kExitFatal = 2;
// The command line was wrong: an unknown option, a missing option argument
// or more than one source. Nothing was read or written.
inline constexpr int kExitUsage = 2;
