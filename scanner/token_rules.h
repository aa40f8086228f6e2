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

struct TokenRule {
  const char* shown;  // for listings and test names
  Pattern pattern;
  RuleAction action;
  int token;
};

inline constexpr ByteSet kWhitespace = bytes_of(" \t\n");
inline constexpr ByteSet kLetters = byte_range('A', 'Z') | byte_range('a', 'z');
inline constexpr ByteSet kDigits = byte_range('0', '9');
inline constexpr Pattern kIdentifier = one(kLetters).then(kLetters | kDigits, Repeat::any_number);

inline constexpr TokenRule kTokenRules[] = {
    {"whitespace", one_or_more(kWhitespace), RuleAction::skip, 0},             // 1
    {"begin", literal("begin"), RuleAction::return_token, KW_BEGIN},           // 2
    {"end", literal("end"), RuleAction::return_token, KW_END},                 // 3
    {"input", literal("input"), RuleAction::return_token, KW_INPUT},           // 4
    {"output", literal("output"), RuleAction::return_token, KW_OUTPUT},        // 5
    {"while", literal("while"), RuleAction::return_token, KW_WHILE},           // 6
    {"do", literal("do"), RuleAction::return_token, KW_DO},                    // 7
    {"function", literal("function"), RuleAction::return_token, KW_FUNCTION},  // 8
    {"main", literal("main"), RuleAction::return_token, KW_MAIN},              // 9
    {"var", literal("var"), RuleAction::return_token, KW_VAR},                 // 10
    {">=", literal(">="), RuleAction::return_token, GE_OP},                    // 11
    {"<=", literal("<="), RuleAction::return_token, LE_OP},                    // 12
    {"!=", literal("!="), RuleAction::return_token, NE_OP},                    // 13
    {">", literal(">"), RuleAction::return_token, GT_OP},                      // 14
    {"<", literal("<"), RuleAction::return_token, LT_OP},                      // 15
    {"=", literal("="), RuleAction::return_token, '='},                        // 16
    {"+", literal("+"), RuleAction::return_token, '+'},                        // 17
    {"-", literal("-"), RuleAction::return_token, '-'},                        // 18
    {"*", literal("*"), RuleAction::return_token, '*'},                        // 19
    {"(", literal("("), RuleAction::return_token, '('},                        // 20
    {")", literal(")"), RuleAction::return_token, ')'},                        // 21
    {";", literal(";"), RuleAction::return_token, ';'},                        // 22
    {",", literal(","), RuleAction::return_token, ','},                        // 23
    {"identifier", kIdentifier, RuleAction::identifier, ID},                   // 24
    {"number", one_or_more(kDigits), RuleAction::number, NUM},                 // 25
    {"other byte", one(~bytes_of("\n")), RuleAction::other_byte, 0},           // 26
};
inline constexpr int kTokenRuleCount = 26;
static_assert(std::size(kTokenRules) == kTokenRuleCount);

inline constexpr auto kTokenPatterns = [] {
  std::array<Pattern, kTokenRuleCount> patterns;
  for (int r = 0; r < kTokenRuleCount; ++r) patterns[r] = kTokenRules[r].pattern;
  return patterns;
}();

inline constexpr Automaton kTokenAutomaton = build_automaton(kTokenPatterns);

static_assert(kTokenAutomaton.error == nullptr);
// NUL, the other bytes, space and tab, newline, the eleven operator and
// punctuation characters, the digits, the 19 letters of the keywords, and the
// remaining letters.
static_assert(kTokenAutomaton.class_count == 36);
static_assert(kTokenAutomaton.data_nul_class == kTokenAutomaton.byte_class[0x01]);
