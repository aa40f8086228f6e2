#include "parser/grammar.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support.h"

namespace {

using namespace grammar;

// The build rejects a row whose action reads other symbols than the row has,
// or a right side of a length the action does not take.
static_assert(row_fits_its_action({expr, {expr, minus, expr}, Action::arithmetic}));
static_assert(!row_fits_its_action({expr, {num}, Action::identifier}));
static_assert(!row_fits_its_action({expr, {lparen, expr, rparen}, Action::arithmetic}));
static_assert(!row_fits_its_action({expr, {expr, plus}, Action::arithmetic}));
static_assert(!row_fits_its_action({set_main, {id}, Action::set_main}));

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
        ClassCase{"Underscore", '_', kUndefinedTerminal}, ClassCase{"One", 1, kUndefinedTerminal},
        ClassCase{"CodeBeforeKeywords", 257, kUndefinedTerminal},
        ClassCase{"CodeAfterId", ID + 1, kUndefinedTerminal},
        ClassCase{"LargeCode", 100000, kUndefinedTerminal}),
    [](const auto& info) { return std::string(info.param.name); });

// A byte is a terminal exactly when the token rows return it as its own code.
TEST(TokenClass, GivesEachOwnCodeCharacterItsTerminalAndNoOtherByte) {
  const std::string own = support::own_code_characters();
  for (int byte = 1; byte < 256; ++byte) {
    const bool is_own = own.find(static_cast<char>(byte)) != std::string::npos;
    EXPECT_EQ(token_class(byte) != kUndefinedTerminal, is_own) << "byte " << byte;
    if (is_own) {
      EXPECT_EQ(kTerminals[token_class(byte)].code, byte);
    }
  }
}

// The engine hands an action point's action the symbols before the point,
// so each action point must be an empty rule that stands at exactly one
// place on a right side.
TEST(GrammarRows, ActionPointsAreEmptyRulesUsedOnce) {
  for (int rule : support::action_points()) {
    const RuleRow& row = kRules[rule - 1];
    EXPECT_EQ(rhs_length(row), 0) << rule;
    EXPECT_NE(row.action, Action::none) << rule;
    int uses = 0;
    for (const RuleRow& other : kRules)
      for (Symbol symbol : other.rhs) uses += symbol == row.lhs;
    EXPECT_EQ(uses, 1) << rule;
  }
}

TEST(GrammarRows, ShapeIndexesRulesByTheirNumbers) {
  const int function_def_rule = support::rule_of(
      "function_def -> KW_FUNCTION ID begin_function '(' KW_INPUT param_part ')' KW_BEGIN body "
      "KW_OUTPUT ID ';' set_output KW_END");
  EXPECT_EQ(kRuleShape.length[function_def_rule], kMaxRuleLength);
  EXPECT_EQ(kRuleShape.lhs[function_def_rule], function_def);
  const int last_loop_statement = support::rule_of("loop_body -> stmt ';'");
  EXPECT_EQ(kRuleShape.length[last_loop_statement], 2);
  EXPECT_EQ(kRuleShape.lhs[last_loop_statement], loop_body);
  EXPECT_FALSE(kRuleShape.has_action[support::rule_of("body -> KW_VAR var_list ';' stmt_list")]);
  EXPECT_TRUE(kRuleShape.has_action[support::rule_of("param_part ->")]);
  EXPECT_EQ(kRuleShape.length[0], 2);
  EXPECT_EQ(kRuleShape.lhs[kRuleCount], kRules[kRuleCount - 1].lhs);
}

}  // namespace
