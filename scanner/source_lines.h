// Lines and columns of the tokens, and the text of the lines they stand on.
//
// Newlines stand only in whitespace, and the skips that step over whitespace
// count them in the same pass (skipped), so the source is read once. Whatever
// no skip counted is counted lazily, when a token is located: the newlines
// between the last counted point and the token's first byte, in one pass.
// Offsets count the bytes the scanner sees (a CR dropped before an LF is not
// one of them), so they agree with the columns.
//
// A refill drops the text before the pending match; the current line and
// the one before, and the line of the last token read, are kept here first,
// so a diagnostic about the constructs the parse is reducing can still quote
// their lines. What is kept is found from the line starts already counted,
// so a drop costs the length of those lines, however much whitespace lay
// between them.
#pragma once

#include <cstdint>
#include <string>

#include "diagnostics/position.h"

// Lines longer than this are not kept for quoting across a refill.
inline constexpr int64_t kMaxRetainedText = 16384;

struct SourceLines {
  int64_t base = 0;        // source offset of storage[0]
  int64_t counted_to = 0;  // every newline before this offset is counted
  int64_t line = 1;        // the line of counted_to
  int64_t line_start = 0;  // the offset where that line starts
  int64_t previous_line_start = 0;
  int64_t token_line_start = 0;  // where the line of the last token starts
  std::string retained;          // source bytes [retained_from, base), for quoting
  int64_t retained_from = 0;
  // The last token's line, without its newline, kept apart when the
  // retained text does not reach back to it.
  std::string token_line;
  int64_t token_line_from = -1;  // its offset; -1 when none is kept

  // Counts the newlines in storage up to the source offset `to`.
  void count_to(const char* storage, int64_t to);
  // A skip over storage[from, to) found `newlines` newlines in it, the last
  // at `last_newline`. The figures are taken as they are when the lines are
  // counted up to `from` exactly; otherwise the bytes are counted here.
  void skipped(const char* storage, int32_t from, int32_t to, int64_t newlines,
               const char* last_newline);
  // The span of `length` bytes at storage index `start`, which hold no
  // newline.
  SourceSpan span(const char* storage, int32_t start, int32_t length);
  // The empty span after the last byte of a source that ended at storage
  // index `end`; after a final newline, at the end of the line it ends.
  SourceSpan end_span(const char* storage, int32_t end);
  // Storage is about to drop its first `dropped` bytes.
  void retain_before_drop(const char* storage, int32_t dropped);
  // The source byte at `offset` among those kept, or -1.
  int kept_byte(int64_t offset) const;

 private:
  void keep_token_line(const char* storage, int64_t kept_from, int64_t end);
};
