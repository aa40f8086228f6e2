#include "scanner/automaton.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "scanner/token_rules.h"
#include "tests/support.h"

namespace {

// Built at run time on the heap: the tables are tens of kilobytes.
std::unique_ptr<Automaton> build(std::vector<Pattern> rules) {
  return std::make_unique<Automaton>(build_automaton(rules));
}

// Rule 1 "ab", rule 2 one or more 'a'. Classes: NUL, the other bytes, 'a',
// 'b'. States: dead, end of buffer, start, "a", "aa...", "ab".
TEST(AutomatonConstruction, BuildsTheStatesOfATinyRuleSet) {
  auto automaton = build({literal("ab"), one_or_more(bytes_of("a"))});
  ASSERT_EQ(automaton->error, nullptr);
  EXPECT_EQ(automaton->class_count, 4);
  EXPECT_EQ(automaton->byte_class[0], 0);
  EXPECT_EQ(automaton->byte_class[uint8_t{'c'}], 1);
  EXPECT_EQ(automaton->byte_class[uint8_t{'a'}], 2);
  EXPECT_EQ(automaton->byte_class[uint8_t{'b'}], 3);
  EXPECT_EQ(automaton->data_nul_class, 1);
  ASSERT_EQ(automaton->state_count, 6);
  const int moves[6][4] = {
      {0, 0, 0, 0},  // dead
      {0, 0, 0, 0},  // end of buffer
      {1, 0, 3, 0},  // start
      {1, 0, 4, 5},  // "a": rule 2, or the start of "ab"
      {1, 0, 4, 0},  // "aa...": rule 2 only
      {1, 0, 0, 0},  // "ab"
  };
  const uint8_t accepts[6] = {kNoAccept, kEndOfBufferAccept, kNoAccept, 2, 2, 1};
  const StateKind kinds[6] = {StateKind::stopping, StateKind::at_end_of_buffer,
                              StateKind::matching, StateKind::matching,
                              StateKind::looping,  StateKind::stopping};
  for (int s = 0; s < 6; ++s) {
    SCOPED_TRACE("state " + std::to_string(s));
    for (int c = 0; c < 4; ++c) EXPECT_EQ(automaton->move(s, c), moves[s][c]) << "class " << c;
    EXPECT_EQ(automaton->accept[s], accepts[s]);
    EXPECT_EQ(automaton->kind[s], kinds[s]);
  }
  EXPECT_EQ(automaton->loop_classes[4], uint64_t{1} << 2);
}

// After one letter and after two the identifier rule is in different
// positions but behaves alike, so the two states merge into one that loops.
TEST(AutomatonConstruction, MergesStatesThatBehaveAlike) {
  ByteSet letters = byte_range('a', 'z');
  auto automaton = build({one(letters).then(letters | byte_range('0', '9'), Repeat::any_number)});
  ASSERT_EQ(automaton->error, nullptr);
  ASSERT_EQ(automaton->state_count, 4);
  int word = automaton->move(kStartState, automaton->byte_class[uint8_t{'q'}]);
  EXPECT_EQ(automaton->move(word, automaton->byte_class[uint8_t{'7'}]), word);
  EXPECT_EQ(automaton->kind[word], StateKind::looping);
  EXPECT_EQ(automaton->move(kStartState, automaton->byte_class[uint8_t{'7'}]), kDeadState);
}

// A NUL that no other byte resembles still needs a class to move by inside
// the data; it gets one that no byte maps to.
TEST(AutomatonConstruction, GivesAnUnmatchedNulAClassOfItsOwn) {
  auto automaton = build({one(bytes_of(std::string_view("\0", 1))), literal("a")});
  ASSERT_EQ(automaton->error, nullptr);
  EXPECT_EQ(automaton->class_count, 4);
  EXPECT_EQ(automaton->data_nul_class, 3);
  for (int b = 0; b < 256; ++b) EXPECT_NE(automaton->byte_class[b], 3);
  EXPECT_EQ(automaton->accept[automaton->move(kStartState, 3)], 1);
}

struct RefusedRules {
  const char* name;
  std::vector<Pattern> rules;
};

void PrintTo(const RefusedRules& c, std::ostream* out) {
  *out << c.name;
}

class AutomatonRefusal : public testing::TestWithParam<RefusedRules> {};

TEST_P(AutomatonRefusal, ReportsWhyItCannotBuild) {
  EXPECT_NE(build(GetParam().rules)->error, nullptr);
}

std::vector<Pattern> distinct_byte_rules() {
  std::vector<Pattern> rules;
  for (int r = 0; r < 9; ++r) {
    Pattern pattern;
    for (int i = 0; i < kMaxPieces; ++i)
      pattern = pattern.then(bytes_of(std::string(1, char(1 + r * 8 + i))));
    rules.push_back(pattern);
  }
  return rules;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AutomatonRefusal,
    testing::Values(RefusedRules{"NoRules", {}},
                    RefusedRules{"EmptyMatch", {Pattern{}.then(bytes_of("a"), Repeat::any_number)}},
                    RefusedRules{"TooLong", {literal("abcdefghi")}},
                    RefusedRules{"TooManyClasses", distinct_byte_rules()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TokenAutomaton, HasTheFiguresTheBuildChecks) {
  const Automaton& a = kTokenAutomaton;
  EXPECT_EQ(a.rule_count, kTokenRuleCount);
  EXPECT_EQ(a.class_count, kByteClassCount);
  EXPECT_EQ(a.state_count, kAutomatonStateCount);
  EXPECT_EQ(a.byte_class[uint8_t{' '}], a.byte_class[uint8_t{'\t'}]);
  EXPECT_NE(a.byte_class[uint8_t{' '}], a.byte_class[uint8_t{'\n'}]);
  EXPECT_EQ(a.byte_class[uint8_t{'_'}], a.byte_class[0xE9]);
  EXPECT_EQ(a.byte_class[uint8_t{'\r'}], a.data_nul_class);
  EXPECT_EQ(a.byte_class[uint8_t{'x'}], a.byte_class[uint8_t{'Q'}]);
  EXPECT_NE(a.byte_class[uint8_t{'b'}], a.byte_class[uint8_t{'x'}]);
}

// From every live state a NUL leads to the end-of-buffer state, from which
// everything leads to the dead state; every move stays inside the table.
TEST(TokenAutomaton, SendsEveryNulToTheEndOfBufferState) {
  const Automaton& a = kTokenAutomaton;
  for (int s = 0; s < a.state_count; ++s) {
    for (int c = 0; c < a.class_count; ++c) {
      int target = a.move(s, c);
      ASSERT_GE(target, 0);
      ASSERT_LT(target, a.state_count);
      if (s == kDeadState || s == kEndOfBufferState) {
        EXPECT_EQ(target, kDeadState) << s << " " << c;
      } else if (c == kNulClass) {
        EXPECT_EQ(target, kEndOfBufferState) << s;
      }
    }
  }
}

// Each fixed token's rule (a keyword, an operator, a punctuation character)
// matches its own text whole, and reads nothing beyond it when the input
// ends there.
TEST(TokenAutomaton, MatchesEveryFixedTokenByItsOwnRule) {
  for (int r = 1; r <= kTokenRuleCount; ++r) {
    if (!support::is_fixed(kTokenRules[r - 1])) continue;
    std::string_view text = kTokenRules[r - 1].shown;
    int length = static_cast<int>(text.size());
    EXPECT_EQ(match_prefix(kTokenAutomaton, text), (PrefixMatch{r, length, length})) << text;
  }
}

// The rule is named by the row's spelling, or its description when it has none.
struct LongestMatchCase {
  const char* name;
  std::string_view text;
  const char* rule;
  int length;
  int examined;  // bytes read
};

void PrintTo(const LongestMatchCase& c, std::ostream* out) {
  *out << c.name;
}

class TokenLongestMatch : public testing::TestWithParam<LongestMatchCase> {};

TEST_P(TokenLongestMatch, TakesTheLongestTextThenTheFirstRule) {
  const LongestMatchCase& c = GetParam();
  EXPECT_EQ(match_prefix(kTokenAutomaton, c.text),
            (PrefixMatch{support::token_rule(c.rule), c.length, c.examined}))
      << "rule " << c.rule;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TokenLongestMatch,
    testing::Values(LongestMatchCase{"KeywordWithDigitIsIdentifier", "while1", "identifier", 6, 6},
                    LongestMatchCase{"KeywordReadsOneByteToEnd", "while x", "while", 5, 6},
                    LongestMatchCase{"KeywordPrefixIsIdentifier", "whil", "identifier", 4, 4},
                    LongestMatchCase{"KeywordExtendedIsIdentifier", "beginx", "identifier", 6, 6},
                    LongestMatchCase{"CapitalisedKeywordIsIdentifier", "Begin", "identifier", 5, 5},
                    LongestMatchCase{"DoubleEqualsIsOneEquals", "==", "=", 1, 1},
                    LongestMatchCase{"EqualsBeforeGreater", "=>", "=", 1, 1},
                    LongestMatchCase{"GreaterEqualStopsAtOnce", ">=x", ">=", 2, 2},
                    LongestMatchCase{"GreaterReadsOneMore", "> =", ">", 1, 2},
                    LongestMatchCase{"LessReadsOneMore", "<a", "<", 1, 2},
                    LongestMatchCase{"BangAloneIsOtherByte", "!", "other byte", 1, 1},
                    LongestMatchCase{"BangSpaceIsOtherByte", "! =", "other byte", 1, 2},
                    LongestMatchCase{"BangLetterIsOtherByte", "!a", "other byte", 1, 2},
                    LongestMatchCase{"ParenthesisStopsAtOnce", "(x", "(", 1, 1},
                    LongestMatchCase{"NumberThenLetters", "12ab", "number", 2, 3},
                    LongestMatchCase{"LeadingZeros", "007", "number", 3, 3},
                    LongestMatchCase{"WhitespaceRun", " \t\n x", "whitespace", 4, 5},
                    LongestMatchCase{"NewlineAlone", "\n", "whitespace", 1, 1},
                    LongestMatchCase{"CarriageReturnAlone", "\r\n", "other byte", 1, 1},
                    LongestMatchCase{"Underscore", "_y", "other byte", 1, 1},
                    LongestMatchCase{"HighByte", "\xe9", "other byte", 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
