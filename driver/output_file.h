// The file the C program goes to, opened so that a failed run never leaves a
// half-written program behind.
//
// A regular file, or a path where nothing exists yet, is replaced
// atomically: the program is written to a temporary file in the same
// directory, which is renamed over the target only once every byte was
// written and flushed; after a failure the temporary file is removed and
// the previous file is exactly as it was. A link to a regular file replaces
// the file it names and stays a link. Anything that is not a regular file (a
// terminal, a pipe, /dev/null, a device) is written directly and never
// renamed over. The file that standard output already writes to is written
// through the standard output stream, after the diagnostics.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct OutputFile {
  std::FILE* stream = nullptr;
  const char* path = nullptr;  // as the user named it, for messages
  std::string temporary;       // empty when the target is written directly
  std::string target;          // the file the temporary one replaces
  int write_error = 0;         // the reason the first failed write gave
};

// Opens the output for `path`. When it cannot be created, reports
// "vostrel: cannot create PATH: REASON" and exits with kExitOutputFailure.
OutputFile open_output_file(const char* path);

// Flushes and closes the output and moves the program into place. When a
// write failed, removes the temporary file, reports
// "vostrel: cannot write PATH: REASON" and exits with kExitOutputFailure.
void commit_output_file(OutputFile& output);

// Opens the output for `path`, writes `program` and commits it.
void write_output_file(const char* path, std::string_view program);
