#include "library/token_stream.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "scanner/automaton.h"
#include "scanner/source_lines.h"
#include "scanner/token_rules.h"

namespace vostrel {

namespace {

constexpr size_t kBlockSize = 65536;

bool blank(char byte) {
  return kWhitespace.has(static_cast<unsigned char>(byte));
}

bool ends_source(char byte) {
  return byte == '\0' || static_cast<unsigned char>(byte) > 127;
}

}  // namespace

TokenStream::TokenStream(std::string_view text) : data_(text), nul_(text.find('\0')) {}

TokenStream::TokenStream(std::FILE* stream) : stream_(stream), all_read_(false) {}

// Drops the bytes matched already and appends the next block of the stream;
// false, with nothing changed, once the stream was read to its end. A NUL
// ends the source, so none is read past. A token that outgrows the block
// doubles it, so that it is matched again a few times, not once a block.
bool TokenStream::read_more() {
  if (all_read_ || nul_ != std::string_view::npos) return false;
  block_.erase(0, next_);
  base_ += static_cast<int64_t>(next_);
  next_ = 0;
  const size_t held = block_.size();
  const size_t wanted = std::max(kBlockSize, held);
  block_.resize(held + wanted);
  const size_t got = std::fread(block_.data() + held, 1, wanted, stream_);
  block_.resize(held + got);
  if (got < wanted) {
    all_read_ = true;
    if (std::ferror(stream_)) read_error_ = errno != 0 ? errno : EIO;
  }
  nul_ = block_.find('\0', held);
  data_ = block_;
  return true;
}

// Moves past the next `bytes` bytes, counting their lines and keeping what
// the current line holds of them.
void TokenStream::advance(size_t bytes) {
  const std::string_view passed = data_.substr(next_, bytes);
  if (passed.empty()) return;
  next_ += bytes;
  at_.offset += static_cast<int64_t>(bytes);
  size_t line_start = 0;
  for (size_t newline = passed.find('\n'); newline != std::string_view::npos;
       newline = passed.find('\n', newline + 1)) {
    if (!first_newline_seen_) crlf_ = (newline > 0 ? passed[newline - 1] : last_byte_) == '\r';
    first_newline_seen_ = true;
    ++at_.line;
    at_.column = 1;
    line_.clear();
    line_start = newline + 1;
  }
  const std::string_view rest_of_line = passed.substr(line_start);
  at_.column += static_cast<int32_t>(rest_of_line.size());
  const auto room = static_cast<size_t>(kMaxRetainedText) -
                    std::min(line_.size(), static_cast<size_t>(kMaxRetainedText));
  line_.append(rest_of_line.substr(0, room));
  last_byte_ = passed.back();
}

SourceToken TokenStream::ending(size_t length) {
  SourceSpan span = at_;
  span.end_offset = at_.offset + static_cast<int64_t>(length);
  span.end_line = at_.line;
  span.end_column = at_.column + static_cast<int32_t>(length);
  end_ = {0, TokenGroup::other, span, data_.substr(next_, length)};
  ended_ = true;
  return end_;
}

SourceToken TokenStream::next() {
  if (ended_) return end_;
  for (;;) {
    const std::string_view rest = data_.substr(next_);
    if (rest.empty()) {
      if (read_more()) continue;
      return ending(0);
    }
    // A NUL byte is the end of input: the engine takes every code of 0 or less so.
    if (rest[0] == '\0') return ending(1);
    // A CR directly before an LF is part of the line end, as the scanner
    // reads it; the offsets still count it.
    if (rest == "\r" && read_more()) continue;
    if (rest.starts_with("\r\n")) {
      advance(1);
      continue;
    }
    // A run of blanks is the whitespace rule's match, and no other rule's
    // starts with a blank: it is stepped over without the automaton.
    if (blank(rest[0])) {
      size_t run = 1;
      while (run < rest.size() && blank(rest[run])) ++run;
      advance(run);
      continue;
    }
    // The automaton's matcher never sees a NUL: it reads up to the first one.
    const size_t matchable = std::min(nul_, data_.size()) - next_;
    const PrefixMatch match = match_prefix(kTokenAutomaton, rest.substr(0, matchable));
    const TokenRule& rule = kTokenRules[match.rule - 1];
    const auto length = static_cast<size_t>(match.length);
    // A match that reached the end of the block may go on in the next one:
    // it is matched again with more.
    if (std::cmp_equal(match.examined, rest.size()) && read_more()) continue;
    const std::string_view text = rest.substr(0, length);
    if (rule.action == RuleAction::skip) {
      advance(length);
      continue;
    }
    int code = rule.token;
    if (rule.action == RuleAction::other_byte) code = static_cast<signed char>(text[0]);
    if (code <= 0) return ending(length);
    SourceSpan span = at_;
    advance(length);
    span.end_offset = at_.offset;
    span.end_line = at_.line;
    span.end_column = at_.column;
    return {code, rule.group, span, text};
  }
}

std::string TokenStream::current_line() {
  std::string line = line_;
  size_t at = next_;
  while (std::cmp_less(line.size(), kMaxRetainedText)) {
    if (at == data_.size()) {
      const size_t ahead = at - next_;
      if (ended_ || !read_more()) break;
      at = next_ + ahead;
      continue;
    }
    const char byte = data_[at++];
    if (byte == '\n') break;
    line += byte;
    if (ends_source(byte)) break;
  }
  if (line.ends_with('\r')) line.pop_back();  // of a CR LF line end
  return line;
}

}  // namespace vostrel
