// A source held in memory, as the view of its tokens alone: the same
// automaton as the scanner's, one longest match at a time, which the
// language server walks where the parse cannot go; and the parse engine
// alone over such tokens, which says whether the grammar accepts them.
//
// The list ends with the end of input: the end of the text, or a NUL byte
// or a byte above 127, which the parse takes as the end wherever it stands.
// A CR LF pair ends a line as an LF alone does; offsets count every byte of
// the text, the CR included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/position.h"
#include "scanner/token_rules.h"

namespace vostrel {

struct SourceToken {
  int code;  // the token code Scanner::lex would return; 0 for the end of input
  TokenGroup group;
  SourceSpan span;
  std::string_view text;  // points into the source
};

// Every token from `from` (the start of the source unless given; its offset
// indexes `source`) up to and including the end of input.
std::vector<SourceToken> scan_tokens(std::string_view source, SourceSpan from = kStartOfSource);

// Where and why the grammar stopped.
struct SyntaxError {
  std::string message;  // "parse error: unexpected ';'", as the located report says
  SourceSpan where;
  size_t token;  // the index of the token the parse stopped at
};

// Runs the parse engine over the tokens without translating anything; true
// when the grammar accepts them, else the error is filled in.
bool check_syntax(const std::vector<SourceToken>& tokens, SyntaxError& error);

// "'x'" for a token, "end of input" for the end, as the located reports name them.
std::string token_shown(const SourceToken& token);

}  // namespace vostrel
