// The file the C program goes to, opened so that a failed run never leaves a
// half-written program behind.
//
// A regular file, or a path where nothing exists yet, is replaced
// atomically: the program is written to a temporary file in the same
// directory, which is renamed over the target only once every byte was
// written and flushed; after a failure, or a signal that ends the run, the
// temporary file is removed and the previous file is exactly as it was. A
// link to a regular file replaces the file it names and stays a link; the
// link is followed from the directory that holds it, so the depth of the
// path does not matter. Anything that is not a regular file (a terminal, a
// pipe, /dev/null, a device) is written directly and never renamed over.
// The file that standard output already writes to is written through the
// standard output stream, after the diagnostics.
//
// Two cases are written in place, as an editor that saves atomically does
// too: a file with more than one hard link, since a rename would leave the
// other names with the old text, and a writable file in a directory where
// no temporary file can be created. The program is then put together in
// memory first and written over the file at the end; a failure at that last
// step can leave the file damaged. A file that cannot be opened for writing
// is refused, as an open for writing would refuse it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

struct OutputFile {
  enum class Way { directly, replacing, in_place };

  std::FILE* stream = nullptr;
  const char* path = nullptr;  // as the user named it, for messages
  Way way = Way::directly;
  int directory = -1;      // replacing: holds `name`, where the temporary file is made
  std::string name;        // replacing: the entry the temporary file replaces
  std::string temporary;   // replacing: the temporary file's name in `directory`
  int target = -1;         // in place: the file, open for writing
  char* memory = nullptr;  // in place: the program, until it is written
  size_t memory_size = 0;
  int write_error = 0;  // the reason the first failed write gave
};

// Opens the output for `path`. When it cannot be created, reports
// "vostrel: cannot create PATH: REASON" (or, for an existing file that may
// not be written, "vostrel: cannot write PATH: REASON") and exits with
// kExitOutputFailure.
OutputFile open_output_file(const char* path);

// Flushes and closes the output and moves the program into place. When a
// write failed, removes the temporary file, reports
// "vostrel: cannot write PATH: REASON" and exits with kExitOutputFailure.
void commit_output_file(OutputFile& output);

// Opens the output for `path`, writes `program` and commits it.
void write_output_file(const char* path, std::string_view program);
