#include "scanner/input_buffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

InputBuffer* yy_create_buffer(std::FILE* stream, uint32_t capacity) {
  auto* buffer = static_cast<InputBuffer*>(std::malloc(sizeof(InputBuffer)));
  if (!buffer) return nullptr;
  buffer->storage = static_cast<char*>(std::malloc(size_t{capacity} + 2));
  if (!buffer->storage) {
    std::free(buffer);
    return nullptr;
  }
  buffer->capacity = capacity;
  buffer->read_failed = false;
  buffer->mapping = {};
  empty_buffer(*buffer);
  attach_stream(*buffer, stream);
  // Unbuffered, a block read goes from the file into storage in one system
  // call whatever its size; through the stream's buffer, a read of a size
  // that is no multiple of that buffer's takes two calls and a copy, as the
  // reads after a long match do. A terminal keeps its buffer for getc, and a
  // stream without a file descriptor (in memory) its buffer for everything.
  if (stream && !buffer->interactive && fileno(stream) >= 0)
    std::setvbuf(stream, nullptr, _IONBF, 0);
  return buffer;
}

void yy_delete_buffer(InputBuffer* buffer) {
  if (!buffer) return;
  if (buffer->mapping.base != nullptr)
    unmap_storage(buffer->mapping);
  else
    std::free(buffer->storage);
  std::free(buffer);
}

void empty_buffer(InputBuffer& buffer) {
  buffer.length = 0;
  buffer.storage[0] = '\0';
  buffer.storage[1] = '\0';
  buffer.input_ended = false;
}

void attach_stream(InputBuffer& buffer, std::FILE* stream) {
  buffer.stream = stream;
  buffer.memory = nullptr;
  buffer.memory_left = 0;
  const int fd = stream ? fileno(stream) : -1;
  buffer.interactive = fd >= 0 && isatty(fd) > 0;
  struct stat status {};
  buffer.may_wait = fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode));
}

void attach_text(InputBuffer& buffer, const char* text, size_t size) {
  buffer.stream = nullptr;
  buffer.memory = text;
  buffer.memory_left = size;
  buffer.interactive = false;
  buffer.may_wait = false;
}

namespace {

// From here on a growth moves the storage into a mapping of its own.
constexpr uint32_t kMappedFrom = 1u << 20;

bool resize_storage(InputBuffer& buffer, uint32_t capacity) {
  const size_t size = size_t{capacity} + 2;
  if (buffer.mapping.base != nullptr) return extend_storage(buffer.mapping, size);
  if (capacity >= kMappedFrom &&
      map_storage(buffer.mapping, size, size_t{kMaxBufferCapacity} + 2)) {
    std::memcpy(buffer.mapping.base, buffer.storage, size_t{buffer.capacity} + 2);
    std::free(buffer.storage);
    buffer.storage = buffer.mapping.base;
    return true;
  }
  void* storage = std::realloc(buffer.storage, size);
  if (!storage) return false;
  buffer.storage = static_cast<char*>(storage);
  return true;
}

}  // namespace

uint32_t next_capacity(uint32_t capacity) {
  uint64_t doubled = uint64_t{capacity} * 2;
  uint64_t next = doubled <= INT32_MAX ? doubled : uint64_t{capacity} + capacity / 8;
  if (next <= capacity || next > kMaxBufferCapacity) return 0;
  return static_cast<uint32_t>(next);
}

bool make_room(InputBuffer& buffer, int32_t kept) {
  while (int64_t{buffer.capacity} - kept - 1 <= 0) {
    uint32_t capacity = next_capacity(buffer.capacity);
    if (capacity == 0 || !resize_storage(buffer, capacity)) return false;
    buffer.capacity = capacity;
  }
  return true;
}

namespace {

// Removes each CR that directly precedes an LF in bytes[0, count); returns
// the new count. A CR in the last byte stays: its successor is not read yet.
int32_t drop_cr_before_lf(char* bytes, int32_t count) {
  auto* cr = static_cast<char*>(std::memchr(bytes, '\r', static_cast<size_t>(count)));
  if (!cr) return count;
  int32_t kept = static_cast<int32_t>(cr - bytes);
  for (int32_t i = kept; i < count; ++i)
    if (!(bytes[i] == '\r' && i + 1 < count && bytes[i + 1] == '\n')) bytes[kept++] = bytes[i];
  return kept;
}

// The read filled its room and ended in a CR: if an LF follows, the pair
// becomes that LF; otherwise the byte goes back to the stream.
void join_split_line_end(std::FILE* stream, char* last) {
  int c = std::getc(stream);
  if (c == '\n')
    *last = '\n';
  else if (c != EOF)
    std::ungetc(c, stream);
}

// Stops after a newline; `filled` tells that the room, not the line or the
// input, ended the read.
int32_t read_line(InputBuffer& buffer, char* into, int32_t room, bool& filled) {
  std::FILE* stream = buffer.stream;
  int32_t count = 0;
  int c = 0;
  while (count < room && (c = std::getc(stream)) != EOF) {
    if (c == '\n' && count > 0 && into[count - 1] == '\r')
      into[count - 1] = '\n';
    else
      into[count++] = static_cast<char>(c);
    if (c == '\n') return count;
  }
  if (c == EOF && std::ferror(stream)) buffer.read_failed = true;
  filled = count == room;
  return count;
}

int32_t read_block(InputBuffer& buffer, char* into, int32_t room, bool& filled) {
  std::FILE* stream = buffer.stream;
  auto delivered = static_cast<int32_t>(std::fread(into, 1, static_cast<size_t>(room), stream));
  if (delivered == 0 && std::ferror(stream)) buffer.read_failed = true;
  filled = delivered == room;
  return drop_cr_before_lf(into, delivered);
}

// Text in memory reads as a file of the same bytes would.
int32_t read_text(InputBuffer& buffer, char* into, int32_t room) {
  size_t size = std::min(buffer.memory_left, static_cast<size_t>(room));
  if (size == 0) return 0;
  std::memcpy(into, buffer.memory, size);
  buffer.memory += size;
  buffer.memory_left -= size;
  auto count = static_cast<int32_t>(size);
  const bool split = into[count - 1] == '\r' && buffer.memory_left > 0 && buffer.memory[0] == '\n';
  count = drop_cr_before_lf(into, count);
  if (split) {
    into[count - 1] = '\n';
    ++buffer.memory;
    --buffer.memory_left;
  }
  return count;
}

}  // namespace

int32_t read_input(InputBuffer& buffer, int32_t at, int32_t room) {
  char* into = buffer.storage + at;
  if (buffer.stream == nullptr) return read_text(buffer, into, room);
  bool filled = false;
  int32_t count = buffer.interactive ? read_line(buffer, into, room, filled)
                                     : read_block(buffer, into, room, filled);
  if (filled && count > 0 && into[count - 1] == '\r')
    join_split_line_end(buffer.stream, &into[count - 1]);
  return count;
}
