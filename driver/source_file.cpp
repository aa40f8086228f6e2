/*
 * Turns the source argument into a stream open for reading, or ends the run with a message that
 * gives the reason.
 */
#include "driver/source_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "diagnostics/escape.h"
#include "diagnostics/fatal.h"

std::FILE* open_source(const char* path) {
  if (path == nullptr || std::strcmp(path, "-") == 0) return stdin;
  std::FILE* source = std::fopen(path, "r");
  if (source == nullptr)
    fatal_exit(kExitFatal, "vostrel: cannot open '%s': %s\n", escaped(path).c_str(),
               std::strerror(errno));
  // A directory opens like a file; only its first read would fail.
  struct stat file;
  // The open descriptor is examined, not the path, so the answer is about the very file that will
  // be read.
  if (fstat(fileno(source), &file) == 0 && S_ISDIR(file.st_mode))
    fatal_exit(kExitFatal, "vostrel: cannot read '%s': %s\n", escaped(path).c_str(),
               std::strerror(EISDIR));
  return source;
}
