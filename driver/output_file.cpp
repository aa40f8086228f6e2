#include "driver/output_file.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "diagnostics/fatal.h"

namespace {

[[noreturn]] void fail(const char* what, const char* path, int error) {
  fatal_exit(kExitOutputFailure, "vostrel: cannot %s %s: %s\n", what, path, std::strerror(error));
}

bool is_standard_output(const struct stat& file) {
  struct stat out;
  return fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

bool is_link(const char* path) {
  struct stat entry;
  return lstat(path, &entry) == 0 && S_ISLNK(entry.st_mode);
}

// The file a rename must replace: through a link, the file it names, so the
// link itself survives.
std::string resolve(const char* path) {
  if (!is_link(path)) return path;
  char* resolved = realpath(path, nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

// "DIR/.NAME.XXXXXX" beside "DIR/NAME": the same file system, so the rename
// is atomic, and hidden while it is written.
std::string temporary_pattern(const std::string& target) {
  const size_t slash = target.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, name) + "." + target.substr(name) + ".XXXXXX";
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

OutputFile open_replacement(const char* path, const struct stat* old) {
  OutputFile output;
  output.path = path;
  output.target = resolve(path);
  output.temporary = temporary_pattern(output.target);
  const int fd = mkstemp(output.temporary.data());
  if (fd < 0) fail("create", path, errno);
  take_over_attributes(fd, old);
  output.stream = fdopen(fd, "w");
  if (output.stream == nullptr) {
    const int error = errno;
    close(fd);
    unlink(output.temporary.c_str());
    fail("create", path, error);
  }
  return output;
}

OutputFile open_directly(const char* path, std::FILE* stream) {
  OutputFile output;
  output.path = path;
  output.stream = stream != nullptr ? stream : std::fopen(path, "w");
  if (output.stream == nullptr) fail("create", path, errno);
  return output;
}

// 0 when every byte reached the file, else the reason it did not.
int finish(std::FILE* stream) {
  errno = 0;
  if (std::fflush(stream) != 0 || std::ferror(stream) != 0) return errno != 0 ? errno : EIO;
  if (stream != stdout && std::fclose(stream) != 0) return errno;
  return 0;
}

}  // namespace

OutputFile open_output_file(const char* path) {
  // Past a file size limit a write then fails with EFBIG, which is reported
  // and cleaned up, instead of the signal ending the process mid-write.
  signal(SIGXFSZ, SIG_IGN);
  struct stat file;
  const bool exists = stat(path, &file) == 0;
  const bool absent = !exists && errno == ENOENT && path[0] != '\0' && !is_link(path);
  if (exists && is_standard_output(file)) return open_directly(path, stdout);
  if (absent) return open_replacement(path, nullptr);
  if (exists && S_ISREG(file.st_mode)) return open_replacement(path, &file);
  return open_directly(path, nullptr);
}

void commit_output_file(OutputFile& output) {
  int error = finish(output.stream);
  if (output.write_error != 0) error = output.write_error;
  const bool replaces = !output.temporary.empty();
  if (error == 0 && replaces && std::rename(output.temporary.c_str(), output.target.c_str()) != 0)
    error = errno;
  if (error == 0) return;
  if (replaces) unlink(output.temporary.c_str());
  fail("write", output.path, error);
}

void write_output_file(const char* path, std::string_view program) {
  OutputFile output = open_output_file(path);
  errno = 0;
  if (std::fwrite(program.data(), 1, program.size(), output.stream) != program.size())
    output.write_error = errno != 0 ? errno : EIO;
  commit_output_file(output);
}
