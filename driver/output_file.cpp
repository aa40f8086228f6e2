#include "driver/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "diagnostics/escape.h"
#include "diagnostics/fatal.h"
#include "driver/file_place.h"
#include "driver/signal_cleanup.h"

namespace {

[[noreturn]] void fail(const char* what, const char* path, int error) {
  fatal_exit(kExitOutputFailure, "vostrel: cannot %s %s: %s\n", what, escaped(path).c_str(),
             std::strerror(error));
}

bool is_standard_output(const struct stat& file) {
  struct stat out;
  return fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

mode_t current_umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The replacement keeps the old file's permissions and, where allowed, its
// owner; a new file gets the permissions any newly created file would get.
void take_over_attributes(int fd, const struct stat* old) {
  if (old == nullptr) {
    fchmod(fd, 0666 & ~current_umask());
    return;
  }
  fchmod(fd, old->st_mode & 07777);
  // Only a privileged user can give a file away; anyone else keeps it.
  if (fchown(fd, old->st_uid, old->st_gid) != 0) return;
}

#ifdef VOSTREL_TEST_HOOKS
// Tests stop the run here, the temporary file written and about to be
// renamed, to send it a signal at exactly this moment.
void stop_before_rename_for_tests() {
  if (getenv("VOSTREL_TEST_STOP_BEFORE_RENAME") != nullptr) raise(SIGSTOP);
}
#else
void stop_before_rename_for_tests() {}
#endif

// Opens the temporary file and registers it for removal in one step, as far
// as a signal can tell; -1 with errno set when it cannot be created.
int open_temporary(OutputFile& output) {
  HeldSignals held;
  const int fd = create_temporary(output.directory, output.name, output.temporary);
  if (fd >= 0) remove_on_signal(output.directory, output.temporary.c_str());
  return fd;
}

void open_replacement(OutputFile& output, int fd, const struct stat* old) {
  output.way = OutputFile::Way::replacing;
  take_over_attributes(fd, old);
  output.stream = fdopen(fd, "w");
  if (output.stream != nullptr) return;
  const int error = errno;
  close(fd);
  {
    HeldSignals held;
    unlinkat(output.directory, output.temporary.c_str(), 0);
    keep_on_signal();
  }
  fail("create", output.path, error);
}

void open_in_place(OutputFile& output, int target) {
  output.way = OutputFile::Way::in_place;
  output.target = target;
  output.stream = open_memstream(&output.memory, &output.memory_size);
  if (output.stream == nullptr) fail("create", output.path, errno);
}

// A regular file, or none yet, at the end of any links from `path`.
void open_regular(OutputFile& output) {
  FilePlace place;
  if (!locate_entry(output.path, place)) fail("create", output.path, errno);
  output.directory = place.directory;
  output.name = place.name;
  struct stat old;
  const bool exists = fstatat(place.directory, place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists) {
    const int fd = open_temporary(output);
    if (fd < 0) fail("create", output.path, errno);
    open_replacement(output, fd, nullptr);
    return;
  }
  // Refused exactly when an open for writing would refuse it.
  const int target = openat(place.directory, place.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (target < 0) fail("write", output.path, errno);
  if (old.st_nlink > 1) return open_in_place(output, target);
  const int fd = open_temporary(output);
  if (fd < 0) return open_in_place(output, target);
  close(target);
  open_replacement(output, fd, &old);
}

void open_directly(OutputFile& output, std::FILE* stream) {
  output.stream = stream != nullptr ? stream : std::fopen(output.path, "w");
  if (output.stream == nullptr) fail("create", output.path, errno);
}

// 0 when every byte reached the file, else the reason it did not.
int finish(std::FILE* stream) {
  errno = 0;
  if (std::fflush(stream) != 0 || std::ferror(stream) != 0) return errno != 0 ? errno : EIO;
  if (stream != stdout && std::fclose(stream) != 0) return errno;
  return 0;
}

// Writes the program over the file from its start, then cuts off what is
// left of the old text: as long as the new program is no longer than the old
// one, a full disk cannot stop it.
int write_in_place(const OutputFile& output) {
  size_t done = 0;
  while (done < output.memory_size) {
    const ssize_t n = pwrite(output.target, output.memory + done, output.memory_size - done,
                             static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<size_t>(n);
  }
  if (ftruncate(output.target, static_cast<off_t>(done)) != 0) return errno;
  if (close(output.target) != 0) return errno;
  return 0;
}

int rename_into_place(const OutputFile& output) {
  stop_before_rename_for_tests();
  HeldSignals held;
  int error = 0;
  if (renameat(output.directory, output.temporary.c_str(), output.directory, output.name.c_str()) !=
      0) {
    error = errno;
    unlinkat(output.directory, output.temporary.c_str(), 0);
  }
  keep_on_signal();
  return error;
}

}  // namespace

OutputFile open_output_file(const char* path) {
  // Past a file size limit a write then fails with EFBIG, which is reported
  // and cleaned up, instead of the signal ending the process mid-write.
  signal(SIGXFSZ, SIG_IGN);
  OutputFile output;
  output.path = path;
  struct stat file;
  const bool exists = stat(path, &file) == 0;
  const bool absent = !exists && errno == ENOENT && path[0] != '\0';
  if (exists && is_standard_output(file))
    open_directly(output, stdout);
  else if (absent || (exists && S_ISREG(file.st_mode)))
    open_regular(output);
  else
    open_directly(output, nullptr);
  return output;
}

void commit_output_file(OutputFile& output) {
  int error = finish(output.stream);
  if (output.write_error != 0) error = output.write_error;
  if (output.way == OutputFile::Way::in_place) {
    if (error == 0) error = write_in_place(output);
    std::free(output.memory);
  }
  if (output.way == OutputFile::Way::replacing) {
    if (error == 0) {
      error = rename_into_place(output);
    } else {
      HeldSignals held;
      unlinkat(output.directory, output.temporary.c_str(), 0);
      keep_on_signal();
    }
  }
  if (output.directory >= 0) close(output.directory);
  if (error != 0) fail("write", output.path, error);
}

void write_output_file(const char* path, std::string_view program) {
  OutputFile output = open_output_file(path);
  errno = 0;
  if (std::fwrite(program.data(), 1, program.size(), output.stream) != program.size())
    output.write_error = errno != 0 ? errno : EIO;
  commit_output_file(output);
}
