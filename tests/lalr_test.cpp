/*
 * Checks the LALR(1) table construction, first on small grammars and then on the source grammar.
 * The small ones are written with symbol names, turned into numbered symbols and built, and the
 * resulting states, conflicts or precedence choices are compared with expected ones. The source
 * grammar's tables are built once for a group of tests, which compare them with constants of the
 * grammar namespace and rule lists from the support helpers.
 */
#include "construction/lalr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "construction/source_grammar.h"
#include "parser/grammar.h"
#include "tests/support.h"

namespace {

// One production by symbol names; an empty rhs makes an empty rule. Its place in the list, counted
// from 1, is its number in the tables.
struct TinyRule {
  const char* lhs;
  std::vector<const char*> rhs;
};

// A grammar written with names: terminals first, "$end" among them first.
LalrGrammar tiny_grammar(std::vector<std::string> terminals, std::vector<std::string> nonterminals,
                         std::initializer_list<TinyRule> rules) {
  // A symbol's number is its index in names, so the terminals must come first and "$end" gets 0.
  // With four terminals the first nonterminal is 4.
  LalrGrammar g;
  g.terminal_count = static_cast<int>(terminals.size());
  g.names = terminals;
  g.names.insert(g.names.end(), nonterminals.begin(), nonterminals.end());
  auto symbol = [&](const std::string& name) {
    for (size_t k = 0; k < g.names.size(); ++k)
      if (g.names[k] == name) return static_cast<int>(k);
    ADD_FAILURE() << "no symbol " << name;
    return 0;
  };
  g.start = symbol(nonterminals.front());
  for (const TinyRule& rule : rules) {
    LalrRule r{symbol(rule.lhs), {}};
    for (const char* name : rule.rhs) r.rhs.push_back(symbol(name));
    g.rules.push_back(r);
  }
  return g;
}

// The textbook grammar that is LALR(1) but not SLR(1): in state 4 the
// lookahead of R -> L . is $end only, so '=' shifts without a conflict.
TEST(LalrConstruction, AssignmentGrammarMatchesTheHandBuiltAutomaton) {
  LalrGrammar g = tiny_grammar(
      {"$end", "'='", "'*'", "id"}, {"S", "L", "R"},
      {{"S", {"L", "'='", "R"}}, {"S", {"R"}}, {"L", {"'*'", "R"}}, {"L", {"id"}}, {"R", {"L"}}});
  // After L, state 4 shifts '=' and otherwise reduces by rule 5, R -> L. State 6 holds the same
  // finished item with nothing to shift, so it is reduce-only. "$end" is shifted like other
  // tokens, and state 8 then accepts on it.
  LalrTables t = build_lalr_tables(g);
  EXPECT_EQ(t.dump(),
            "state 0\n"
            "  $accept -> . S $end  []\n"
            "  '*' shift 1\n  id shift 2\n  S goto 3\n  L goto 4\n  R goto 5\n"
            "state 1\n"
            "  L -> '*' . R  [$end '=']\n"
            "  '*' shift 1\n  id shift 2\n  L goto 6\n  R goto 7\n"
            "state 2 (reduce-only)\n"
            "  L -> id .  [$end '=']\n"
            "  default reduce 4\n"
            "state 3\n"
            "  $accept -> S . $end  []\n"
            "  $end shift 8\n"
            "state 4\n"
            "  S -> L . '=' R  [$end]\n"
            "  R -> L .  [$end]\n"
            "  '=' shift 9\n  default reduce 5\n"
            "state 5 (reduce-only)\n"
            "  S -> R .  [$end]\n"
            "  default reduce 2\n"
            "state 6 (reduce-only)\n"
            "  R -> L .  [$end '=']\n"
            "  default reduce 5\n"
            "state 7 (reduce-only)\n"
            "  L -> '*' R .  [$end '=']\n"
            "  default reduce 3\n"
            "state 8\n"
            "  $accept -> S $end .  []\n"
            "  $end accept\n"
            "state 9\n"
            "  S -> L '=' . R  [$end]\n"
            "  '*' shift 1\n  id shift 2\n  L goto 6\n  R goto 10\n"
            "state 10 (reduce-only)\n"
            "  S -> L '=' R .  [$end]\n"
            "  default reduce 1\n");
  EXPECT_TRUE(t.conflicts.empty());
  EXPECT_EQ(t.accept_state, 8);
}

// Empty rules reduce on what can follow them, which here passes through the
// nullable B to the 'c' after it.
TEST(LalrConstruction, EmptyRulesTakeTheLookaheadsBehindNullableSymbols) {
  LalrGrammar g =
      tiny_grammar({"$end", "a", "b", "c"}, {"S", "A", "B"},
                   {{"S", {"A", "B", "c"}}, {"A", {"a"}}, {"A", {}}, {"B", {"b"}}, {"B", {}}});
  // The dump lists kernel items only, so the empty rules show just as default reductions: state 0
  // shifts 'a' or reduces by rule 3, the empty A, and state 3 shifts 'b' or reduces by rule 5, the
  // empty B.
  EXPECT_EQ(build_lalr_tables(g).dump(),
            "state 0\n"
            "  $accept -> . S $end  []\n"
            "  a shift 1\n  default reduce 3\n  S goto 2\n  A goto 3\n"
            "state 1 (reduce-only)\n"
            "  A -> a .  [b c]\n"
            "  default reduce 2\n"
            "state 2\n"
            "  $accept -> S . $end  []\n"
            "  $end shift 4\n"
            "state 3\n"
            "  S -> A . B c  [$end]\n"
            "  b shift 5\n  default reduce 5\n  B goto 6\n"
            "state 4\n"
            "  $accept -> S $end .  []\n"
            "  $end accept\n"
            "state 5 (reduce-only)\n"
            "  B -> b .  [c]\n"
            "  default reduce 4\n"
            "state 6\n"
            "  S -> A B . c  [$end]\n"
            "  c shift 7\n"
            "state 7 (reduce-only)\n"
            "  S -> A B c .  [$end]\n"
            "  default reduce 1\n");
}

// LR(1) but not LALR(1): merging the two states of "e ." mixes their
// lookaheads. The lower rule is kept and the conflicts are reported.
TEST(LalrConstruction, MergedLookaheadsGiveReduceReduceConflicts) {
  LalrGrammar g = tiny_grammar({"$end", "a", "b", "c", "d", "e"}, {"S", "E", "F"},
                               {{"S", {"a", "E", "c"}},
                                {"S", {"a", "F", "d"}},
                                {"S", {"b", "F", "c"}},
                                {"S", {"b", "E", "d"}},
                                {"E", {"e"}},
                                {"F", {"e"}}});
  LalrTables t = build_lalr_tables(g);
  // After 'a', E is followed by 'c' and F by 'd'; after 'b' it is the other way round. The merged
  // state can therefore reduce by rule 5 or 6 on both 'c' and 'd', which gives one conflict for
  // each.
  ASSERT_EQ(t.conflicts.size(), 2u);
  for (const LalrConflict& c : t.conflicts) {
    EXPECT_EQ(c.kind, ConflictKind::reduce_reduce);
    EXPECT_EQ(c.rule, 5);
    EXPECT_EQ(c.other, 6);
    EXPECT_FALSE(c.resolved);
  }
  EXPECT_EQ(t.conflict_count(ConflictKind::reduce_reduce, false), 2);
}

// Levels and associativity for the two operators, with the choices they should lead to. Level 0
// means no precedence, a higher level binds tighter, and associativity decides between equal
// levels.
struct PrecedenceCase {
  const char* name;
  int plus_level, star_level;
  Assoc plus_assoc;
  // In the state after E '+' E: what '+' and '*' do.
  const char* on_plus;
  const char* on_star;
  int unresolved;
};

class LalrPrecedence : public testing::TestWithParam<PrecedenceCase> {};

// A positive entry is a shift to the state of that number. The others count as reduce here; the
// test checks separately that the state's default is rule 1, E -> E '+' E.
const char* describe(int entry) {
  return entry > 0 ? "shift" : "reduce";
}

TEST_P(LalrPrecedence, SettlesTheShiftReduceConflictsOfOperators) {
  const PrecedenceCase& c = GetParam();
  LalrGrammar g = tiny_grammar({"$end", "'+'", "'*'", "id"}, {"E"},
                               {{"E", {"E", "'+'", "E"}}, {"E", {"E", "'*'", "E"}}, {"E", {"id"}}});
  g.precedence = {0, c.plus_level, c.star_level, 0};
  g.assoc = {Assoc::left, c.plus_assoc, Assoc::left, Assoc::left};
  LalrTables t = build_lalr_tables(g);
  int after_plus = -1;
  for (int s = 0; s < t.state_count(); ++s) {
    const std::vector<LalrItem>& kernel = t.states[s].kernel;
    // Rule 1 with the dot after its three symbols, the finished E '+' E. The state is searched for
    // by this item so that the test does not depend on its number.
    if (std::find(kernel.begin(), kernel.end(), LalrItem{1, 3}) != kernel.end()) after_plus = s;
  }
  ASSERT_GE(after_plus, 0);
  EXPECT_EQ(t.default_rule[after_plus], 1);
  EXPECT_STREQ(describe(t.action_at(after_plus, 1)), c.on_plus);
  EXPECT_STREQ(describe(t.action_at(after_plus, 2)), c.on_star);
  EXPECT_EQ(t.conflict_count(ConflictKind::shift_reduce, false), c.unresolved);
  // Two operator rules each meet two operators, four conflicts in all, so those that precedence
  // leaves open must be missing from the settled count.
  EXPECT_EQ(t.conflict_count(ConflictKind::shift_reduce, true), 4 - c.unresolved);
}

// With '*' on the higher level, the state after E '+' E shifts '*' but reduces on '+'. Making '+'
// right associative turns that second choice into a shift. Without levels all four conflicts stay
// open and the shift is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, LalrPrecedence,
    testing::Values(PrecedenceCase{"OneLevelLeft", 1, 1, Assoc::left, "reduce", "reduce", 0},
                    PrecedenceCase{"StarBindsTighter", 1, 2, Assoc::left, "reduce", "shift", 0},
                    PrecedenceCase{"PlusRightAssociative", 1, 2, Assoc::right, "shift", "shift", 0},
                    PrecedenceCase{"NoPrecedenceKeepsShift", 0, 0, Assoc::left, "shift", "shift",
                                   4}),
    [](const auto& info) { return std::string(info.param.name); });

// The tables of the source grammar: the figures that the build checks, the
// conflicts that precedence settles, and the states in which rules reduce.
class SourceGrammarTables : public testing::Test {
 protected:
  // Built once and shared by the tests below, which must therefore only read the tables.
  static void SetUpTestSuite() { tables = new LalrTables(build_lalr_tables(source_grammar())); }
  static void TearDownTestSuite() { delete tables; }
  static LalrTables* tables;
};

LalrTables* SourceGrammarTables::tables = nullptr;

TEST_F(SourceGrammarTables, HaveTheFiguresTheBuildChecks) {
  const LalrTables& t = *tables;
  EXPECT_EQ(t.state_count(), grammar::kStateCount);
  EXPECT_EQ(t.reduce_only_count(), grammar::kReduceOnlyStates);
  EXPECT_EQ(t.conflict_count(ConflictKind::shift_reduce, true), grammar::kPrecedenceConflicts);
  EXPECT_EQ(t.conflict_count(ConflictKind::shift_reduce, false), 0);
  EXPECT_EQ(t.conflict_count(ConflictKind::reduce_reduce, false), 0);
  using namespace grammar;
  // State 0 goes on program to a state that shifts the end of input. The accept entry sits in the
  // state behind that shift, again under end_of_input, hence the two lookups.
  int after_program = t.goto_at(0, program);
  EXPECT_EQ(t.action_at(after_program, end_of_input), t.accept_state);
  EXPECT_EQ(t.action_at(t.accept_state, end_of_input), kAcceptEntry);
}

// Every operator rule meets every operator once, and precedence settles each
// such conflict; nothing else conflicts.
TEST_F(SourceGrammarTables, SettleEachOperatorRuleAgainstEachOperator) {
  std::set<std::pair<int, int>> settled, expected;
  for (const LalrConflict& c : tables->conflicts) {
    EXPECT_TRUE(c.resolved) << support::production_of(c.rule);
    settled.emplace(c.rule, c.terminal);
  }
  for (int rule : support::operator_rules())
    for (grammar::Symbol op : support::operator_terminals()) expected.emplace(rule, op);
  EXPECT_EQ(settled, expected);
  EXPECT_FALSE(expected.empty());
}

// Every reduction is a state's default: no state reduces by two rules.
TEST_F(SourceGrammarTables, ReduceOnlyByDefault) {
  // A reduction tied to a single terminal would show as a negative entry other than kAcceptEntry.
  for (int entry : tables->action) EXPECT_TRUE(entry >= 0 || entry == kAcceptEntry);
}

// The action points and the operator rules reduce before the next token is
// read; an assignment, an isolated expression and a name in an expression
// only once the token after them is known.
TEST_F(SourceGrammarTables, DecideWhichRulesWaitForTheNextToken) {
  // A rule can be the default of several states and land in both sets, as rule 5 of the assignment
  // grammar would through states 4 and 6. The checks below therefore require a rule in one set and
  // also rule it out of the other. A default of 0 means that the state has none.
  std::set<int> without_lookahead, with_lookahead;
  for (int s = 0; s < tables->state_count(); ++s) {
    if (tables->default_rule[s] == 0) continue;
    (tables->reduce_only[s] ? without_lookahead : with_lookahead).insert(tables->default_rule[s]);
  }
  std::vector<int> at_once = support::action_points();
  for (int rule : support::operator_rules()) at_once.push_back(rule);
  for (int rule : at_once) {
    EXPECT_TRUE(without_lookahead.count(rule)) << support::production_of(rule);
    EXPECT_FALSE(with_lookahead.count(rule)) << support::production_of(rule);
  }
  for (const char* production : {"simple_stmt -> ID '=' expr", "simple_stmt -> expr",
                                 "simple_stmt -> ID '=' '=' expr", "expr -> ID"}) {
    const int rule = support::rule_of(production);
    EXPECT_TRUE(with_lookahead.count(rule)) << production;
    EXPECT_FALSE(without_lookahead.count(rule)) << production;
  }
}

}  // namespace
