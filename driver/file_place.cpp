#include "driver/file_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace {

// O_PATH opens a directory that may be searched but not listed. The
// WebAssembly build's in-memory file system has no use for it.
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The links the kernel follows in one lookup before it gives ELOOP.
constexpr int kMaxLinks = 40;

// Splits "DIR/NAME" into DIR (empty for none, "/" for the root) and NAME.
void split(const std::string& path, std::string& directory, std::string& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory.clear();
    name = path;
    return;
  }
  directory = slash == 0 ? "/" : path.substr(0, slash);
  name = path.substr(slash + 1);
}

// Opens `path` as a directory, relative to `from` when it is relative.
int open_directory(int from, const std::string& path) {
  return openat(from, path.empty() ? "." : path.c_str(), kDirectoryFlags);
}

bool read_link(int directory, const std::string& name, std::string& text) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlinkat(directory, name.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) < buffer.size()) {
      text.assign(buffer.data(), static_cast<size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Moves `place` one link on: to the entry that the link it names points at.
bool follow_link(FilePlace& place) {
  std::string text, directory, name;
  if (!read_link(place.directory, place.name, text)) return false;
  split(text, directory, name);
  const int next = open_directory(place.directory, directory);
  if (next < 0) return false;
  close(place.directory);
  place.directory = next;
  place.name = name;
  return true;
}

bool is_link(const FilePlace& place) {
  struct stat entry;
  return fstatat(place.directory, place.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(entry.st_mode);
}

uint64_t mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15u;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

uint64_t seed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return mix(static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
             (static_cast<uint64_t>(getpid()) << 40));
}

}  // namespace

bool locate_entry(const char* path, FilePlace& place) {
  std::string directory;
  split(path, directory, place.name);
  place.directory = open_directory(AT_FDCWD, directory);
  if (place.directory < 0) return false;
  for (int links = 0;; ++links) {
    if (place.name.empty()) {
      errno = EISDIR;
      return false;
    }
    if (!is_link(place)) return true;
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    if (!follow_link(place)) return false;
  }
}

int create_temporary(int directory, const std::string& name, std::string& temporary) {
  // ".", the name, ".XXXXXX": within NAME_MAX (255) whatever the name.
  constexpr size_t kKeptName = 255 - 8;
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint64_t state = seed();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary.assign(1, '.');
    temporary.append(name, 0, kKeptName);
    temporary += '.';
    state = mix(state);
    for (int k = 0; k < 6; ++k) temporary += kLetters[(state >> (k * 6)) % 62];
    const int fd =
        openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}
