#include "driver/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "diagnostics/fatal.h"

void open_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open returns the lowest free descriptor, which is this one.
    if (open("/dev/null", O_RDWR) != fd)
      fatal_exit(kExitFatal, "vostrel: cannot open '/dev/null': %s\n", std::strerror(errno));
  }
}

void check_standard_output() {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return;
  const int error = errno != 0 ? errno : EIO;
  fatal_exit(kExitOutputFailure, "vostrel: write error on standard output: %s\n",
             std::strerror(error));
}
