#include "scanner/source_lines.h"

#include <algorithm>
#include <cstring>

namespace {

// The sum of the eight bytes of `x`, each at most 255.
int64_t byte_sum(uint64_t x) {
  x = (x & 0x00ff00ff00ff00ffu) + ((x >> 8) & 0x00ff00ff00ff00ffu);
  return static_cast<int64_t>((x * 0x0001000100010001u) >> 48);
}

// The newlines in bytes[0, length), 16 bytes at a time: a compare gives -1
// in each lane that holds one, which is subtracted into per-lane counters,
// summed before any of them can pass 255.
int64_t count_newlines(const char* bytes, size_t length) {
  using Block = unsigned char __attribute__((vector_size(16)));
  int64_t count = 0;
  size_t i = 0;
  while (length - i >= 16) {
    Block lanes = {};  // unsigned, so that a lane's count is plain arithmetic
    size_t end = i + std::min<size_t>((length - i) / 16, 255) * 16;
    for (; i < end; i += 16) {
      Block block;
      std::memcpy(&block, bytes + i, sizeof block);
      lanes -= reinterpret_cast<Block>(block == '\n');
    }
    uint64_t half[2];
    std::memcpy(half, &lanes, sizeof half);
    count += byte_sum(half[0]) + byte_sum(half[1]);
  }
  for (; i < length; ++i) count += bytes[i] == '\n';
  return count;
}

}  // namespace

void SourceLines::count_to(const char* storage, int64_t to) {
  if (to <= counted_to) return;
  const char* from = storage + (counted_to - base);
  auto length = static_cast<size_t>(to - counted_to);
  int64_t newlines = count_newlines(from, length);
  if (newlines > 0) {
    const auto* last = static_cast<const char*>(memrchr(from, '\n', length));
    int64_t last_start = base + (last - storage) + 1;
    previous_line_start = line_start;
    if (newlines > 1) {
      auto before = static_cast<size_t>(last - from);
      const auto* second = static_cast<const char*>(memrchr(from, '\n', before));
      previous_line_start = base + (second - storage) + 1;
    }
    line += newlines;
    line_start = last_start;
  }
  counted_to = to;
}

void SourceLines::skipped(const char* storage, int32_t from, int32_t to, int64_t newlines,
                          const char* last_newline) {
  int64_t start = base + from;
  if (counted_to < start) count_to(storage, start);
  if (counted_to != start) return count_to(storage, base + to);
  if (newlines > 0) {
    previous_line_start = line_start;
    // The line before the last one starts after the newline before it: a
    // search back from the last newline, over that one line.
    if (newlines > 1) {
      const char* first = storage + from;
      const auto* second =
          static_cast<const char*>(memrchr(first, '\n', static_cast<size_t>(last_newline - first)));
      previous_line_start = base + (second - storage) + 1;
    }
    line += static_cast<int32_t>(newlines);
    line_start = base + (last_newline - storage) + 1;
  }
  counted_to = base + to;
}

SourceSpan SourceLines::span(const char* storage, int32_t start, int32_t length) {
  int64_t offset = base + start;
  count_to(storage, offset);
  int64_t column = offset - line_start + 1;
  token_line_start = line_start;
  // A token holds no newline, so its bytes need no counting.
  counted_to = offset + length;
  return {offset, offset + length, line, column, line, column + length};
}

SourceSpan SourceLines::end_span(const char* storage, int32_t end) {
  int64_t offset = base + end;
  count_to(storage, offset);
  if (line > 1 && line_start == offset) {
    int64_t column = offset - 1 - previous_line_start + 1;
    return {offset - 1, offset - 1, line - 1, column, line - 1, column};
  }
  int64_t column = offset - line_start + 1;
  return {offset, offset, line, column, line, column};
}

void SourceLines::retain_before_drop(const char* storage, int32_t dropped) {
  if (dropped == 0) return;
  int64_t end = base + dropped;
  count_to(storage, end);
  // Lines may already be counted past `end`, into the pending match.
  int64_t from = std::min(previous_line_start, end);
  if (end - from > kMaxRetainedText) from = std::min(line_start, end);
  if (end - from > kMaxRetainedText) from = end;
  keep_token_line(storage, from, end);
  if (from >= base) {
    retained.assign(storage + (from - base), static_cast<size_t>(end - from));
  } else {
    retained.erase(0, static_cast<size_t>(std::max<int64_t>(from - retained_from, 0)));
    from = std::max(from, retained_from);
    retained.append(storage, static_cast<size_t>(dropped));
  }
  retained_from = from;
  base = end;
}

// The token's line runs from its start to the first newline after it; its
// bytes are in storage, or, when an earlier drop cut it, partly in the
// retained text. A line already kept is kept as it is.
void SourceLines::keep_token_line(const char* storage, int64_t kept_from, int64_t end) {
  const int64_t start = token_line_start;
  if (start >= kept_from || start == token_line_from) return;
  token_line.clear();
  token_line_from = -1;
  if (start < retained_from) return;  // gone already
  const int64_t limit = std::min(end, start + kMaxRetainedText);
  // Appends bytes up to a newline; true when one ended the line.
  auto take = [this](const char* bytes, int64_t length) {
    const auto* newline =
        static_cast<const char*>(std::memchr(bytes, '\n', static_cast<size_t>(length)));
    token_line.append(bytes, static_cast<size_t>(newline ? newline - bytes : length));
    return newline != nullptr;
  };
  token_line_from = start;
  if (start < base &&
      take(retained.data() + (start - retained_from), std::min(base, limit) - start))
    return;
  const int64_t at = std::max(start, base);
  if (at < limit) take(storage + (at - base), limit - at);
}

int SourceLines::kept_byte(int64_t offset) const {
  if (offset >= retained_from && offset < base)
    return static_cast<unsigned char>(retained[static_cast<size_t>(offset - retained_from)]);
  if (token_line_from >= 0 && offset >= token_line_from &&
      offset - token_line_from < static_cast<int64_t>(token_line.size()))
    return static_cast<unsigned char>(token_line[static_cast<size_t>(offset - token_line_from)]);
  return -1;
}
