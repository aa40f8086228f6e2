#include "driver/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "diagnostics/fatal.h"

bool open_closed_standard_descriptors() {
  bool output_closed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open returns the lowest free descriptor, which is this one.
    if (open("/dev/null", O_RDWR) != fd)
      fatal_exit(kExitFatal, "vostrel: cannot open '/dev/null': %s\n", std::strerror(errno));
    output_closed = output_closed || fd == STDOUT_FILENO;
  }
  return output_closed;
}

namespace {

[[noreturn]] void lost_standard_output(int error) {
  fatal_exit(kExitOutputFailure, "vostrel: write error on standard output: %s\n",
             std::strerror(error != 0 ? error : EIO));
}

}  // namespace

void standard_output_closed() {
  lost_standard_output(EBADF);
}

void check_standard_output() {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return;
  lost_standard_output(errno);
}

// A block larger than the stream's buffer goes to the descriptor at once,
// and a flush afterwards finds nothing to retry: only this write can tell
// why it failed.
void write_standard_output(std::string_view bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
    lost_standard_output(errno);
}
