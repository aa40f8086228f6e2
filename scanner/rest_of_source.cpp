// The bytes after a byte that ended the source early. They are not scanned:
// the ones already in the buffer are counted there, the rest are read from
// the stream and dropped.
#include <cstdio>

#include "scanner/input_buffer.h"
#include "scanner/scanner.h"

int64_t Scanner::bytes_after(const SourceSpan& span) {
  if (current_buffer == nullptr) return 0;
  const InputBuffer& buffer = *current_buffer;
  int64_t count = 0;
  const int64_t index = span.end_offset - lines.base;
  if (index >= 0 && index < buffer.length) count = buffer.length - index;
  if (buffer.input_ended) return count;
  if (buffer.stream == nullptr) return count + static_cast<int64_t>(buffer.memory_left);
  if (buffer.interactive) return -1;
  before_waiting();
  char block[8192];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, buffer.stream)) > 0)
    count += static_cast<int64_t>(got);
  return count;
}
