// A diagnostic quotes the whole line its token stands on, but the scanner
// reads only as far as it must to end the token, so the rest of the line
// may still be unread, beyond the end of the data. It is read ahead, up to
// kMaxRetainedText bytes of the line, and appended to the data with the same
// reads a refill makes: the scanner meets those bytes later exactly as if a
// refill had brought them, and the quote sees the line whole.
#include <algorithm>
#include <cstring>

#include "scanner/input_buffer.h"
#include "scanner/scanner.h"

namespace {

bool holds_newline(const char* from, const char* to) {
  return from < to && std::memchr(from, '\n', static_cast<size_t>(to - from)) != nullptr;
}

}  // namespace

// An empty buffer holds no line to complete: nothing read yet, or the end
// of input delivered, where a terminal would wait for more. Neither does a
// buffer whose input has ended.
void Scanner::read_rest_of_line(int64_t line_start) {
  if (needs_init || current_buffer == nullptr || text == nullptr) return;
  InputBuffer& buffer = *current_buffer;
  while (buffer.length > 0 && !buffer.input_ended && scan_position <= buffer.length) {
    const int64_t at_hand = lines.base + buffer.length - line_start;
    const int64_t from = std::max<int64_t>(line_start - lines.base, 0);
    if (at_hand >= kMaxRetainedText ||
        holds_newline(buffer.storage + from, buffer.storage + buffer.length))
      return;
    const int32_t kept = buffer.length;
    const int32_t text_at = static_cast<int32_t>(text - buffer.storage);
    if (!make_room(buffer, kept)) return;
    auto room = static_cast<int32_t>(std::min<int64_t>(
        {int64_t{buffer.capacity} - kept - 1, kMaxRetainedText - at_hand, kMaxReadSize}));
    const int32_t count = read_source(kept, room);
    if (count == 0 || buffer.read_failed) return;
    text = buffer.storage + text_at;
    // The byte the token's terminating NUL displaced was the end of the
    // data; now it is the first byte read.
    if (scan_position == kept) held_byte = buffer.storage[kept];
    buffer.length = kept + count;
    buffer.storage[buffer.length] = '\0';
    buffer.storage[buffer.length + 1] = '\0';
    if (scan_position == kept) buffer.storage[kept] = '\0';
  }
}
