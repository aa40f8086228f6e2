#include "diagnostics/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "diagnostics/located.h"

void fatal_exit(int status, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::exit(status);
}

// With the located channel on, the message is given there, at the token
// being read or the construct being recorded, instead of as a bare line; so
// it is when a reader of the reports takes it, at the start of the source
// when nothing has been read yet.
void fatal_error(const char* message) {
  if (located.focus != nullptr)
    located.report(Severity::error, *located.focus, message);
  else if (located.record != nullptr)
    located.record({kStartOfSource, Severity::error, message, {}});
  if (located.enabled || located.record != nullptr) std::exit(kExitFatal);
  fatal_exit(kExitFatal, "%s\n", message);
}
