// The line a diagnostic quotes: the whole line its token stands on, from
// the buffer, or from the lines kept apart once the buffer has dropped them.
// The scanner reads only as far as it must to end the token, so the rest of
// the line may still be unread, beyond the end of the data. It is read ahead,
// up to kMaxRetainedText bytes of the line, and appended to the data with
// the same reads a refill makes: the scanner meets those bytes later exactly
// as if a refill had brought them, and the quote sees the line whole. Only
// the quote reads ahead; the scanner itself never calls into this file.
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

int Scanner::byte_at(int64_t offset) const {
  if (offset >= lines.base) {
    int64_t index = offset - lines.base;
    if (!current_buffer || index >= current_buffer->length) return -1;
    if (index == scan_position && !needs_init) return static_cast<unsigned char>(held_byte);
    return static_cast<unsigned char>(current_buffer->storage[index]);
  }
  return lines.kept_byte(offset);
}

bool Scanner::quote_line(const SourceSpan& span, std::string& line) {
  line.clear();
  int64_t start = span.offset - (span.column - 1);
  // Nothing at the start of the line is either a line that is gone or the
  // end of the data, where an empty line is quoted: a source that ends there.
  if (byte_at(start) < 0 && (start != span.offset || start < lines.base)) return false;
  read_rest_of_line(start);
  for (int64_t at = start; at - start < kMaxRetainedText; ++at) {
    int c = byte_at(at);
    if (c < 0 || c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  return true;
}
