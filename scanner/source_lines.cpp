#include "scanner/source_lines.h"

#include <algorithm>
#include <cstring>

void SourceLines::count_to(const char* storage, int64_t to) {
  if (to <= counted_to) return;
  const char* from = storage + (counted_to - base);
  auto length = static_cast<size_t>(to - counted_to);
  auto newlines = static_cast<int32_t>(std::count(from, from + length, '\n'));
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

SourceSpan SourceLines::span(const char* storage, int32_t start, int32_t length) {
  int64_t offset = base + start;
  count_to(storage, offset);
  auto column = static_cast<int32_t>(offset - line_start + 1);
  token_line_start = line_start;
  return {offset, offset + length, line, column, line, column + length};
}

SourceSpan SourceLines::end_span(const char* storage, int32_t end) {
  int64_t offset = base + end;
  count_to(storage, offset);
  if (line > 1 && line_start == offset) {
    auto column = static_cast<int32_t>(offset - 1 - previous_line_start + 1);
    return {offset - 1, offset - 1, line - 1, column, line - 1, column};
  }
  auto column = static_cast<int32_t>(offset - line_start + 1);
  return {offset, offset, line, column, line, column};
}

void SourceLines::retain_before_drop(const char* storage, int32_t dropped) {
  if (dropped == 0) return;
  int64_t end = base + dropped;
  count_to(storage, end);
  int64_t from = std::min(previous_line_start, token_line_start);
  if (end - from > kMaxRetainedText) from = line_start;
  if (end - from > kMaxRetainedText) from = end;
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
