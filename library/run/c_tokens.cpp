/*
 * Splits C text into tokens on demand: each call skips blanks and comments, then cuts one token at
 * the current offset, so offset and line count carry over between calls. At the end of the text,
 * further calls keep giving the end token. Token text is a view of the input, which must outlive
 * it.
 */
#include "library/run/c_tokens.h"

namespace vostrel_run {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool starts_name(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool continues_name(char c) {
  return starts_name(c) || is_digit(c);
}

}  // namespace

bool is_operator_token(const Token& token) {
  return token.kind == CToken::punct && token.text.size() == 1 &&
         (token.text[0] == '+' || token.text[0] == '-' || token.text[0] == '*');
}

bool CLexer::skip_blanks_and_comments() {
  for (;;) {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      if (text_[at_] == '\n') ++line_;
      ++at_;
    }
    if (text_.substr(at_, 2) != "/*") return true;
    const size_t close = text_.find("*/", at_ + 2);
    if (close == std::string_view::npos) return false;
    for (size_t k = at_; k < close; ++k)
      if (text_[k] == '\n') ++line_;
    at_ = close + 2;
  }
}

Token CLexer::next() {
  Token token;
  if (!skip_blanks_and_comments()) {
    token.kind = CToken::bad;
    token.text = text_.substr(at_);
    // Moves to the end, so the next call gives the end token.
    at_ = text_.size();
    return token;
  }
  token.line = line_;
  if (at_ >= text_.size()) return token;
  const size_t start = at_;
  const char c = text_[at_];
  if (starts_name(c)) {
    while (at_ < text_.size() && continues_name(text_[at_])) ++at_;
    token.kind = CToken::name;
  } else if (is_digit(c) || (c == '-' && at_ + 1 < text_.size() && is_digit(text_[at_ + 1]))) {
    // "a -1" is a name and the number -1; "a - 1" has a separate "-".
    if (c == '-') ++at_;
    // Grows only while below 2^40, so it cannot overflow; further digits are consumed but not
    // added.
    int64_t value = 0;
    while (at_ < text_.size() && is_digit(text_[at_])) {
      // Ten digits at most reach the text; more would be a bad number.
      if (value < (int64_t{1} << 40)) value = value * 10 + (text_[at_] - '0');
      ++at_;
    }
    token.kind = CToken::number;
    token.value = c == '-' ? -value : value;
  } else {
    // Tried before single characters, or "<=" would split in two.
    const std::string_view two = text_.substr(at_, 2);
    if (two == "==" || two == "!=" || two == "<=" || two == ">=") {
      at_ += 2;
      token.kind = CToken::punct;
    } else if (std::string_view("=+-*(),;{}<>").find(c) != std::string_view::npos) {
      at_ += 1;
      token.kind = CToken::punct;
    } else {
      at_ += 1;
      token.kind = CToken::bad;
    }
  }
  token.text = text_.substr(start, at_ - start);
  return token;
}

}  // namespace vostrel_run
