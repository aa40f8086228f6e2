// Build step: computes the LALR(1) tables of the source grammar, checks them
// and the scanner's automaton against the figures stated beside the rows
// (scanner/token_rules.h, parser/grammar.h), and writes the tables as
// constant arrays into the header named by the first argument. Any other
// figure or conflict stops the build here, every figure that moved named at
// once, so the translator never runs on tables or an automaton it was not
// designed for, and it pays nothing at start-up for them.
#include <cstdio>
#include <string>

#include "construction/lalr.h"
#include "construction/source_grammar.h"
#include "parser/grammar.h"
#include "scanner/token_rules.h"

namespace {

using grammar::is_operator;
using grammar::is_operator_rule;

// How many operators are marked in one of the token rows and the terminal
// rows and not in the other: 0 when they agree.
int operators_marked_once() {
  int differ = 0;
  for (const TokenRule& rule : kTokenRules) {
    if (rule.action != RuleAction::return_token) continue;
    const bool marked = rule.group == TokenGroup::arithmetic;
    differ += marked != is_operator(grammar::token_class(rule.token));
  }
  for (const grammar::TerminalRow& t : grammar::kTerminals) {
    if (!is_operator(t.symbol)) continue;
    bool found = false;
    for (const TokenRule& rule : kTokenRules)
      found = found || (rule.token == t.code && rule.group == TokenGroup::arithmetic);
    differ += !found;
  }
  return differ;
}

bool is_operator_conflict(const LalrConflict& c) {
  return c.resolved && c.kind == ConflictKind::shift_reduce && is_operator(c.terminal) &&
         is_operator_rule(c.rule);
}

struct Figure {
  const char* name;
  int expected;
  int found;
};

// Every figure at once, so that a change of the grammar shows all it moved.
bool report_figures(const LalrTables& t) {
  int operator_conflicts = 0;
  for (const LalrConflict& c : t.conflicts) operator_conflicts += is_operator_conflict(c);
  const int other_conflicts = static_cast<int>(t.conflicts.size()) - operator_conflicts;
  const Figure figures[] = {
      {"byte classes (kByteClassCount)", kByteClassCount, kTokenAutomaton.class_count},
      {"scanner states (kAutomatonStateCount)", kAutomatonStateCount, kTokenAutomaton.state_count},
      {"operators marked in one set of rows only", 0, operators_marked_once()},
      {"LALR states (kStateCount)", grammar::kStateCount, t.state_count()},
      {"reduce-only states (kReduceOnlyStates)", grammar::kReduceOnlyStates, t.reduce_only_count()},
      {"conflicts settled by precedence (kPrecedenceConflicts)", grammar::kPrecedenceConflicts,
       operator_conflicts},
      {"other conflicts", 0, other_conflicts},
  };
  bool agree = true;
  for (const Figure& f : figures) agree = agree && f.expected == f.found;
  if (agree) return true;
  std::fprintf(stderr,
               "gen_tables: the rows give other figures than scanner/token_rules.h and "
               "parser/grammar.h state\n");
  std::fprintf(stderr, "  %-56s %8s %8s\n", "figure", "expected", "found");
  for (const Figure& f : figures)
    std::fprintf(stderr, "  %-56s %8d %8d%s\n", f.name, f.expected, f.found,
                 f.expected == f.found ? "" : "  <--");
  std::fprintf(stderr, "conflicts:\n");
  for (const LalrConflict& c : t.conflicts)
    std::fprintf(stderr, "  state %d on %s: %s, rule %d against %s %d, %s\n", c.state,
                 t.names[c.terminal].c_str(),
                 c.kind == ConflictKind::shift_reduce ? "shift/reduce" : "reduce/reduce", c.rule,
                 c.kind == ConflictKind::shift_reduce ? "shift to state" : "rule", c.other,
                 c.resolved ? "settled by precedence" : "unsettled");
  return false;
}

// Empty when the tables have the shape the engine relies on; otherwise what
// is wrong.
std::string check_shape(const LalrTables& t) {
  for (int entry : t.action)
    if (entry < 0 && entry != kAcceptEntry) return "a state that reduces by two rules";
  int after_program = t.goto_at(0, grammar::program);
  if (after_program < 0 || t.action_at(after_program, grammar::end_of_input) != t.accept_state)
    return "no accepting state after program and end of input";
  return "";
}

void write_values(std::FILE* out, const int* values, int count) {
  for (int k = 0; k < count; ++k) std::fprintf(out, k % 25 ? " %d," : "\n    %d,", values[k]);
}

void write_row(std::FILE* out, const int* values, int count) {
  std::fprintf(out, "    {");
  for (int k = 0; k < count; ++k) std::fprintf(out, k ? ", %d" : "%d", values[k]);
  std::fprintf(out, "},\n");
}

void write_tables(std::FILE* out, const LalrTables& t) {
  using namespace grammar;
  std::fprintf(out,
               "// The parse tables of the source grammar, written by gen_tables at build time.\n"
               "#pragma once\n\n#include <cstdint>\n\n#include \"parser/grammar.h\"\n\n"
               "namespace parse_tables {\n\n"
               "static_assert(grammar::kTerminalCount == %d && grammar::kSymbolCount == %d &&\n"
               "              grammar::kRuleCount == %d, \"tables of another grammar\");\n\n"
               "inline constexpr int kAccept = %d;\n\n",
               kTerminalCount, kSymbolCount, kRuleCount, kAcceptEntry);
  std::fprintf(out, "// [state][terminal]: 0 none, kAccept, or the state a shift goes to.\n");
  std::fprintf(out, "inline constexpr int16_t kAction[%d][%d] = {\n", kStateCount, kTerminalCount);
  for (int s = 0; s < kStateCount; ++s)
    write_row(out, &t.action[s * kTerminalCount], kTerminalCount);
  std::fprintf(out, "};\n\n// [state][nonterminal]: the state after a reduction, 0 for none.\n");
  std::fprintf(out, "inline constexpr uint8_t kGoto[%d][%d] = {\n", kStateCount, kNonterminalCount);
  for (int s = 0; s < kStateCount; ++s) {
    int row[kNonterminalCount];
    for (int n = 0; n < kNonterminalCount; ++n)
      row[n] = t.goto_at(s, kTerminalCount + n) < 0 ? 0 : t.goto_at(s, kTerminalCount + n);
    write_row(out, row, kNonterminalCount);
  }
  std::fprintf(out,
               "};\n\n// Per state: the rule it reduces by when it shifts nothing, 0 for none.\n");
  std::fprintf(out, "inline constexpr int8_t kDefaultRule[%d] = {", kStateCount);
  write_values(out, t.default_rule.data(), kStateCount);
  std::fprintf(out, "\n};\n\n// Per state: 1 when it reduces without reading a token.\n");
  std::fprintf(out, "inline constexpr bool kReduceOnly[%d] = {", kStateCount);
  int reduce_only[kStateCount];
  for (int s = 0; s < kStateCount; ++s) reduce_only[s] = t.reduce_only[s];
  write_values(out, reduce_only, kStateCount);
  std::fprintf(out, "\n};\n\n}  // namespace parse_tables\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_tables OUTPUT\n");
    return 1;
  }
  LalrTables tables = build_lalr_tables(source_grammar());
  if (!report_figures(tables)) {
    std::fprintf(stderr, "%s", tables.dump().c_str());
    return 1;
  }
  std::string problem = check_shape(tables);
  if (!problem.empty()) {
    std::fprintf(stderr, "gen_tables: the source grammar gives %s\n%s", problem.c_str(),
                 tables.dump().c_str());
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  write_tables(out, tables);
  return std::fclose(out) == 0 ? 0 : 1;
}
