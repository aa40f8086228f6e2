// Where a token or a construct stands in the source. Lines and columns count
// from 1; a column counts bytes, so a tab is one column, as editors that jump
// to FILE:LINE:COLUMN expect; both are 64-bit (diagnostic.h). The scanner
// gives every token its span; the parse engine gives every symbol the span
// from the first byte of its first token to the end of its last one.
#pragma once

#include "diagnostics/diagnostic.h"

using vostrel::SourceSpan;

// The empty span before the first byte.
inline constexpr SourceSpan kStartOfSource = {0, 0, 1, 1, 1, 1};

// The span from the start of `first` to the end of `last`.
inline SourceSpan join(const SourceSpan& first, const SourceSpan& last) {
  SourceSpan span = first;
  span.end_offset = last.end_offset;
  span.end_line = last.end_line;
  span.end_column = last.end_column;
  return span;
}

// An empty span at the end of `span`.
inline SourceSpan end_of(const SourceSpan& span) {
  return {span.end_offset, span.end_offset, span.end_line,
          span.end_column, span.end_line,   span.end_column};
}
