/*
 * Formats a last message, then ends the process.
 */
#include "diagnostics/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void fatal_exit(int status, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  // Adds no newline; `format` must supply it.
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::exit(status);
}
