// The tokens of the C text that the translation writes: names, decimal
// numbers (a '-' written against its digits is part of the number, as the
// translation writes negative numbers), the punctuation of the statements
// it builds, and "while". Comments are skipped; anything else C would not
// read is a bad token.
#pragma once

#include <cstdint>
#include <string_view>

namespace vostrel_run {

enum class CToken : uint8_t { end, name, number, punct, bad };

struct Token {
  CToken kind = CToken::end;
  std::string_view text;
  int64_t value = 0;  // of a number
  int32_t line = 0;   // of the text, from 0
};

class CLexer {
 public:
  explicit CLexer(std::string_view text) : text_(text) {}
  Token next();
  // The text after the last token read.
  std::string_view rest() const { return text_.substr(at_); }

 private:
  bool skip_blanks_and_comments();  // false inside a comment that never ends
  std::string_view text_;
  size_t at_ = 0;
  int32_t line_ = 0;
};

// A binary operator token: + - *.
bool is_operator_token(const Token& token);

}  // namespace vostrel_run
