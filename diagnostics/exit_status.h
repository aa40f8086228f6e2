// The exit statuses of vostrel: what a caller can tell from a finished run.
#pragma once

// The translation ran to its end and every file was written.
inline constexpr int kExitSuccess = 0;
// "output.c" could not be created or written.
inline constexpr int kExitOutputFailure = 1;
// The run ended on the fatal path before "output.c" was opened: a scanner
// failure, exhausted memory or a translation limit.
inline constexpr int kExitFatal = 2;
