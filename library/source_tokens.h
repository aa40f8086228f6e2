// A source held in memory, read two ways. The translation's reading: the
// tokens its scanner delivers and the syntax tree its parse makes of them,
// the rule actions run as in any translation (the formatter lays a source out
// from these). The view of the tokens alone: the same automaton as the
// scanner's, one longest match at a time, which reads on where a translation
// stops (the formatter, past a translation limit) and which the language
// server walks where the parse cannot go.
//
// Both lists end with the end of input: the end of the text, or a NUL byte
// or a byte above 127, which the parse takes as the end wherever it stands.
// A CR LF pair ends a line as an LF alone does; offsets count every byte of
// the text, the CR included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/position.h"
#include "parser/syntax_tree.h"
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

// What a translation of the source read and made.
struct TranslationReading {
  // The parse's kParse code; kParseStopped when a translation limit stopped it.
  int result = kParseStopped;
  // Every token the parse read, in order: after an accepted parse up to and
  // including the end of input, after a syntax error up to the token it
  // stopped at, after a stop up to the last token read before it.
  std::vector<SourceToken> tokens;
  // The tree of the parse: token k of `tokens` is the tree's leaf k, for
  // every token the parse shifted.
  syntax::SyntaxTree tree;
};

// Translates the source, writing nothing anywhere, and keeps what the
// translation read. Memory running out throws std::bad_alloc, as holding the
// source in memory does.
TranslationReading read_translation(std::string_view source);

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
