// The token rules of the source language, in priority order, and the
// automaton built from them when the program is compiled. When two rules
// match the same longest text the lower-numbered one wins, so the keywords
// stand before the identifier rule and the two-character operators before
// their one-character prefixes. Every prefix of every token is itself a
// token, so a match never gives back more than the byte at which it stopped.
#pragma once

#include <array>
#include <cstddef>

#include "scanner/automaton.h"
#include "scanner/tokens.h"

enum class RuleAction : uint8_t {
  skip,          // the text is dropped and scanning goes on
  return_token,  // return `token`
  identifier,    // install the text, return ID
  number,        // convert the text, return NUM
  other_byte,    // return the byte read as a signed 8-bit number
};

// What a token is to a reader of the language. The arithmetic operators are
// the tokens that take a precedence in the grammar; everything that lists
// tokens by kind (tests, the fuzzing dictionary, reports) reads it here.
enum class TokenGroup : uint8_t {
  layout,       // dropped between tokens
  keyword,      // a reserved word
  comparison,   // a loop condition's operator
  arithmetic,   // an operator of expressions
  punctuation,  // the other characters of the grammar
  name,         // identifiers
  number,       // decimal numbers
  other,        // any other byte
};

struct TokenRule {
  const char* shown;  // the spelling of a fixed token; a description otherwise
  Pattern pattern;
  RuleAction action;
  int token;
  TokenGroup group;
};

inline constexpr ByteSet kWhitespace = bytes_of(" \t\n");
inline constexpr ByteSet kLetters = byte_range('A', 'Z') | byte_range('a', 'z');
inline constexpr ByteSet kDigits = byte_range('0', '9');
inline constexpr Pattern kIdentifier = one(kLetters).then(kLetters | kDigits, Repeat::any_number);

// A token of one fixed spelling, returned as `token`.
constexpr TokenRule fixed(const char* spelling, int token, TokenGroup group) {
  return {spelling, literal(spelling), RuleAction::return_token, token, group};
}

inline constexpr TokenRule kTokenRules[] = {
    {"whitespace", one_or_more(kWhitespace), RuleAction::skip, 0, TokenGroup::layout},
    fixed("begin", KW_BEGIN, TokenGroup::keyword),
    fixed("end", KW_END, TokenGroup::keyword),
    fixed("input", KW_INPUT, TokenGroup::keyword),
    fixed("output", KW_OUTPUT, TokenGroup::keyword),
    fixed("while", KW_WHILE, TokenGroup::keyword),
    fixed("do", KW_DO, TokenGroup::keyword),
    fixed("function", KW_FUNCTION, TokenGroup::keyword),
    fixed("main", KW_MAIN, TokenGroup::keyword),
    fixed("var", KW_VAR, TokenGroup::keyword),
    fixed(">=", GE_OP, TokenGroup::comparison),
    fixed("<=", LE_OP, TokenGroup::comparison),
    fixed("!=", NE_OP, TokenGroup::comparison),
    fixed(">", GT_OP, TokenGroup::comparison),
    fixed("<", LT_OP, TokenGroup::comparison),
    fixed("=", '=', TokenGroup::punctuation),
    fixed("+", '+', TokenGroup::arithmetic),
    fixed("-", '-', TokenGroup::arithmetic),
    fixed("*", '*', TokenGroup::arithmetic),
    fixed("(", '(', TokenGroup::punctuation),
    fixed(")", ')', TokenGroup::punctuation),
    fixed(";", ';', TokenGroup::punctuation),
    fixed(",", ',', TokenGroup::punctuation),
    {"identifier", kIdentifier, RuleAction::identifier, ID, TokenGroup::name},
    {"number", one_or_more(kDigits), RuleAction::number, NUM, TokenGroup::number},
    {"other byte", one(~bytes_of("\n")), RuleAction::other_byte, 0, TokenGroup::other},
};
inline constexpr int kTokenRuleCount = static_cast<int>(std::size(kTokenRules));

inline constexpr auto kTokenPatterns = [] {
  std::array<Pattern, kTokenRuleCount> patterns;
  for (int r = 0; r < kTokenRuleCount; ++r) patterns[r] = kTokenRules[r].pattern;
  return patterns;
}();

inline constexpr Automaton kTokenAutomaton = build_automaton(kTokenPatterns);

// The figures of the automaton that the rows above give, checked at build
// time by construction/gen_tables beside the parser's, so that a change of
// the rows shows every figure it moved in one build. The byte classes: NUL,
// the other bytes, space and tab, newline, one for each operator and
// punctuation character, the digits, one for each letter that a keyword
// uses, and the remaining letters. The states are counted after
// minimisation, the dead and end-of-buffer states included.
inline constexpr int kByteClassCount = 36;
inline constexpr int kAutomatonStateCount = 62;

static_assert(kTokenAutomaton.error == nullptr);
static_assert(kTokenAutomaton.data_nul_class == kTokenAutomaton.byte_class[0x01]);
