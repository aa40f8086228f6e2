/*
 * Prints a message, then ends the process through std::exit, running atexit handlers.
 */
#include "driver/fatal.h"

#include <cstdio>
#include <cstdlib>

void fatal_error(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(kFatalExitStatus);
}
