/*
 * Stores a source line's text under its number when a token on it arrives, for later lookup by
 * span.
 */
#include "library/run/positions.h"

#include <utility>

#include "translate/translation.h"

namespace vostrel_run {

const std::string* SourceLines::line_of(const SourceSpan& where) const {
  auto found = lines.find(where.line);
  return found == lines.end() ? nullptr : &found->second;
}

void SourceLineRecorder::token(int, int, const SourceSpan& where) {
  if (lines_.lines.count(where.line) != 0) return;
  std::string line;
  // A failed quote stores nothing, so the line's next token tries again.
  if (t_.scanner.quote_line(where, line)) lines_.lines.emplace(where.line, std::move(line));
}

}  // namespace vostrel_run
