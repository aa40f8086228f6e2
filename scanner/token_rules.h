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
  kSkip,         // the text is dropped and scanning goes on
  kReturnToken,  // return `token`
  kIdentifier,   // install the text, return ID
  kNumber,       // convert the text, return NUM
  kOtherByte,    // return the byte read as a signed 8-bit number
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
inline constexpr Pattern kIdentifier = one(kLetters).then(kLetters | kDigits, Repeat::kAnyNumber);

inline constexpr TokenRule kTokenRules[] = {
    {"whitespace", one_or_more(kWhitespace), RuleAction::kSkip, 0},            // 1
    {"begin", literal("begin"), RuleAction::kReturnToken, KW_BEGIN},           // 2
    {"end", literal("end"), RuleAction::kReturnToken, KW_END},                 // 3
    {"input", literal("input"), RuleAction::kReturnToken, KW_INPUT},           // 4
    {"output", literal("output"), RuleAction::kReturnToken, KW_OUTPUT},        // 5
    {"while", literal("while"), RuleAction::kReturnToken, KW_WHILE},           // 6
    {"do", literal("do"), RuleAction::kReturnToken, KW_DO},                    // 7
    {"function", literal("function"), RuleAction::kReturnToken, KW_FUNCTION},  // 8
    {"main", literal("main"), RuleAction::kReturnToken, KW_MAIN},              // 9
    {"var", literal("var"), RuleAction::kReturnToken, KW_VAR},                 // 10
    {">=", literal(">="), RuleAction::kReturnToken, GE_OP},                    // 11
    {"<=", literal("<="), RuleAction::kReturnToken, LE_OP},                    // 12
    {"!=", literal("!="), RuleAction::kReturnToken, NE_OP},                    // 13
    {">", literal(">"), RuleAction::kReturnToken, GT_OP},                      // 14
    {"<", literal("<"), RuleAction::kReturnToken, LT_OP},                      // 15
    {"=", literal("="), RuleAction::kReturnToken, '='},                        // 16
    {"+", literal("+"), RuleAction::kReturnToken, '+'},                        // 17
    {"-", literal("-"), RuleAction::kReturnToken, '-'},                        // 18
    {"*", literal("*"), RuleAction::kReturnToken, '*'},                        // 19
    {"(", literal("("), RuleAction::kReturnToken, '('},                        // 20
    {")", literal(")"), RuleAction::kReturnToken, ')'},                        // 21
    {";", literal(";"), RuleAction::kReturnToken, ';'},                        // 22
    {",", literal(","), RuleAction::kReturnToken, ','},                        // 23
    {"identifier", kIdentifier, RuleAction::kIdentifier, ID},                  // 24
    {"number", one_or_more(kDigits), RuleAction::kNumber, NUM},                // 25
    {"other byte", one(~bytes_of("\n")), RuleAction::kOtherByte, 0},           // 26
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
