// What a syntax error says would have fitted, from the parse tables: scripts
// of tokens run through the engine, and at the token that does not fit, the
// terminals the parser could have taken in the state where it read it.
#include "parser/expected_tokens.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "parser/engine.h"
#include "parser/grammar.h"
#include "parser/parse_tables.h"
#include "scanner/token_rules.h"
#include "tests/support.h"

namespace {

int code_of(const std::string& word) {
  for (const TokenRule& row : kTokenRules)
    if (support::is_fixed(row) && word == row.shown) return row.token;
  if (std::isdigit(static_cast<unsigned char>(word[0]))) return NUM;
  if (word.size() == 1 && !std::isalpha(static_cast<unsigned char>(word[0]))) return word[0];
  return ID;
}

// Runs the words through the engine; at a syntax error, keeps what the
// engine tells.
struct Script {
  std::deque<std::string> words;
  size_t next = 0;
  SemanticValue value{};
  bool explained = false;
  std::string expected;  // the acceptable terminals, as messages name them
  std::string last_name;

  explicit Script(const std::string& source) {
    std::istringstream in(source);
    for (std::string word; in >> word;) words.push_back(word);
  }

  static int read(void* context) {
    auto* s = static_cast<Script*>(context);
    if (s->next == s->words.size()) return 0;
    const std::string& word = s->words[s->next++];
    const int code = code_of(word);
    if (code == ID) s->value.id = word.c_str();
    return code;
  }
  static void reduce(void*, int, const SemanticValue*, const SourceSpan*, SemanticValue*) {}
  static void report(void*, int, const SourceSpan&) {}
  static void explain(void* context, const SyntaxError& error) {
    auto* s = static_cast<Script*>(context);
    s->explained = true;
    for (int t : expected_tokens::acceptable(error.read_states, error.states))
      s->expected += (s->expected.empty() ? "" : " ") + expected_tokens::terminal_text(t);
    s->last_name = error.last_name;
  }

  int run() {
    ParseHooks hooks{this, read, &value, nullptr, reduce, report, nullptr};
    hooks.explain = explain;
    return run_parser(hooks);
  }
};

const std::string kStatements = "main function = f ; function f ( input a ) begin var x ; ";

// The operators as the list names them, in the order of the terminal rows,
// so that a new operator row reaches every case where an operator fits.
const std::string kOperators = [] {
  std::string shown;
  for (int t = 0; t < grammar::kTerminalCount; ++t)
    if (grammar::is_operator(t))
      shown += (shown.empty() ? "" : " ") + expected_tokens::terminal_text(t);
  return shown;
}();

struct ExpectedCase {
  const char* name;
  std::string source;
  std::string expected;
};

void PrintTo(const ExpectedCase& c, std::ostream* os) {
  *os << c.name;
}

class ExpectedTokens : public testing::TestWithParam<ExpectedCase> {};

TEST_P(ExpectedTokens, AreTheTerminalsOfTheStateWhereTheTokenWasRead) {
  Script script(GetParam().source);
  EXPECT_EQ(script.run(), kParseError);
  ASSERT_TRUE(script.explained);
  EXPECT_EQ(script.expected, GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    States, ExpectedTokens,
    testing::Values(
        ExpectedCase{"EmptySource", "", "'main'"},
        // After a number the parser reduces to "a statement, then ';'" before
        // it looks at 'output'; the operators fitted where it read it.
        ExpectedCase{"MissingSemicolonAfterANumber", kStatements + "x = 1 output", "';' " + kOperators},
        // After a name, a call could have begun as well.
        ExpectedCase{"MissingSemicolonAfterAName", kStatements + "x = a output",
                     "';' " + kOperators + " '('"},
        ExpectedCase{"MissingParenthesis", kStatements + "x = ( a + 1 ;", "')' " + kOperators},
        ExpectedCase{"ArgumentsAreNamesAndNumbers", kStatements + "x = g ( a < 1",
                     "')' ','"},
        ExpectedCase{"AfterTheLastEnd", "main function = f ; ;", "end of input 'function'"},
        ExpectedCase{"ConditionNeedsAComparison", kStatements + "while ( a )",
                     "'>=' '<=' '>' '<' '!=' " + kOperators + " '=' '('"},
        ExpectedCase{"StatementAfterVar", kStatements + "output",
                     "'while' number name '('"},
        ExpectedCase{"AnUndefinedByte", kStatements + "x = 1 $", "';' " + kOperators}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A name shifted before the error stays known while the states below it do.
TEST(ExpectedTokens, KeepTheNameShiftedLast) {
  Script kept(kStatements + "whiel ( x < 1 )");
  kept.run();
  EXPECT_EQ(kept.last_name, "x");
  // Reduced to an expression, 'outptu' left the states below it in place.
  Script reduced(kStatements + "outptu x");
  reduced.run();
  EXPECT_EQ(reduced.last_name, "outptu");
  // The assignment that holds 'a' is reduced below them.
  Script gone(kStatements + "x = a ; 1 1");
  gone.run();
  EXPECT_EQ(gone.last_name, "");
}

TEST(ExpectedTokens, EveryStateHasTheSymbolThatLeadsIntoIt) {
  for (int from = 0; from < grammar::kStateCount; ++from) {
    for (int t = 0; t < grammar::kTerminalCount; ++t) {
      const int to = parse_tables::kAction[from][t];
      if (to <= 0) continue;
      EXPECT_EQ(expected_tokens::accessing_symbol(to), t) << from << " " << t;
    }
  }
  EXPECT_EQ(expected_tokens::accessing_symbol(0), -1);
}

TEST(ExpectedTokens, OnlyClosingTokensGoAfterTheTokenBefore) {
  for (int t = 0; t < grammar::kTerminalCount; ++t) {
    const std::string text = expected_tokens::terminal_text(t);
    EXPECT_EQ(expected_tokens::closes_construct(t),
              text == "';'" || text == "')'" || text == "'end'")
        << text;
  }
}

}  // namespace
