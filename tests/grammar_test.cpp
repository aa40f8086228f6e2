#include "parser/grammar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace grammar;

struct ClassCase {
  const char* name;
  int code;
  int terminal;
};

class TokenClass : public testing::TestWithParam<ClassCase> {};

TEST_P(TokenClass, MapsEveryCodeToOneTerminal) {
  EXPECT_EQ(token_class(GetParam().code), GetParam().terminal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenClass,
    testing::Values(
        ClassCase{"Zero", 0, end_of_input}, ClassCase{"MinusOne", -1, end_of_input},
        ClassCase{"HighByte", -128, end_of_input}, ClassCase{"FirstKeyword", KW_BEGIN, kw_begin},
        ClassCase{"LastKeyword", KW_VAR, kw_var}, ClassCase{"Comparison", NE_OP, ne_op},
        ClassCase{"Number", NUM, num}, ClassCase{"Name", ID, id}, ClassCase{"Plus", '+', plus},
        ClassCase{"Star", '*', star}, ClassCase{"Equals", '=', assign},
        ClassCase{"Comma", ',', comma}, ClassCase{"Dollar", '$', kUndefinedTerminal},
        ClassCase{"Underscore", '_', kUndefinedTerminal},
        ClassCase{"Slash", '/', kUndefinedTerminal}, ClassCase{"One", 1, kUndefinedTerminal},
        ClassCase{"CodeBeforeKeywords", 257, kUndefinedTerminal},
        ClassCase{"CodeAfterId", ID + 1, kUndefinedTerminal},
        ClassCase{"LargeCode", 100000, kUndefinedTerminal}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine hands an action point's action the symbols before the point,
// so each action point must be an empty rule that stands at exactly one
// place on a right side.
TEST(GrammarRows, ActionPointsAreEmptyRulesUsedOnce) {
  for (int rule : {1, 3, 6, 7}) {
    const RuleRow& row = kRules[rule - 1];
    EXPECT_EQ(rhs_length(row), 0) << rule;
    EXPECT_TRUE(row.has_action) << rule;
    int uses = 0;
    for (const RuleRow& other : kRules)
      for (Symbol symbol : other.rhs) uses += symbol == row.lhs;
    EXPECT_EQ(uses, 1) << rule;
  }
}

TEST(GrammarRows, ShapeIndexesRulesByTheirNumbers) {
  EXPECT_EQ(kRuleShape.length[8], kMaxRuleLength);
  EXPECT_EQ(kRuleShape.lhs[8], function_def);
  EXPECT_EQ(kRuleShape.length[45], 2);
  EXPECT_EQ(kRuleShape.lhs[45], loop_body);
  EXPECT_FALSE(kRuleShape.has_action[13]);
  EXPECT_TRUE(kRuleShape.has_action[10]);
}

}  // namespace
