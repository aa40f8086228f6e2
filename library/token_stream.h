// The tokens of a source, read from a stream a block at a time (or from a
// text in memory) by the scanner's automaton, one longest match at a time,
// as the token view (scan_tokens) reads them. What is held is the block
// being matched, grown only while one token outgrows it, and the start of
// the current line, up to what a located report quotes: a stream is read no
// further than the token asked for, so a caller that stops early leaves the
// rest unread.
//
// The tokens end with the end of input: the end of the source, or a NUL
// byte or a byte above 127, which the parse takes as the end wherever it
// stands. A CR directly before an LF is part of the line end; offsets count
// every byte, the CR included.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "library/source_tokens.h"

namespace vostrel {

class TokenStream {
 public:
  explicit TokenStream(std::string_view text);
  explicit TokenStream(std::FILE* stream);

  // The next token; its text stays valid until the next call. After the end
  // of input, the end again.
  SourceToken next();
  // The line the last token returned stands on, without its line end, as a
  // located report quotes it (up to kMaxRetainedText bytes); reads on to the
  // end of that line, which ends the last token's text.
  std::string current_line();
  // Whether the source's first line ends in CR LF; known once the first LF
  // was read.
  bool first_line_ends_in_crlf() const { return crlf_; }
  // The errno of a read of the stream that failed, which ends the input; 0
  // when none did.
  int read_error() const { return read_error_; }

 private:
  std::FILE* stream_ = nullptr;
  std::string block_;                    // a stream's bytes from the one at offset base_ on
  std::string_view data_;                // the bytes held: block_, or the whole text
  int64_t base_ = 0;                     // the offset of data_[0] in the source
  size_t next_ = 0;                      // where the next match starts in data_
  size_t nul_ = std::string_view::npos;  // the first NUL byte in data_
  bool all_read_ = true;
  int read_error_ = 0;
  SourceSpan at_ = kStartOfSource;
  std::string line_;  // the current line's bytes before next_, up to the quoted length
  char last_byte_ = '\0';
  bool first_newline_seen_ = false;
  bool crlf_ = false;
  bool ended_ = false;
  SourceToken end_{};

  bool read_more();
  void advance(size_t bytes);
  SourceToken ending(size_t length);
};

}  // namespace vostrel
