// Build step: computes the LALR(1) tables of the source grammar, checks them
// against the figures stated in parser/grammar.h, and writes them as constant arrays
// into the header named by the first argument. Any other conflict or count
// stops the build here, so the translator never runs on tables it was not
// designed for, and it pays nothing at start-up for its tables.
#include <cstdio>
#include <string>

#include "parser/grammar.h"
#include "parser/lalr/lalr.h"
#include "parser/lalr/source_grammar.h"

namespace {

// An operator is a terminal with a precedence level; an operator rule is one
// whose right side holds an operator, and takes its level.
bool is_operator(int terminal) {
  return terminal > 0 && terminal < grammar::kTerminalCount &&
         grammar::kTerminals[terminal].precedence > 0;
}

bool is_operator_rule(int rule) {
  const grammar::RuleRow& row = grammar::kRules[rule - 1];
  for (int k = 0; k < grammar::rhs_length(row); ++k)
    if (is_operator(row.rhs[k])) return true;
  return false;
}

// Empty when the tables are the designed ones; otherwise what is wrong.
std::string check_tables(const LalrTables& t) {
  if (t.state_count() != grammar::kStateCount) return std::to_string(t.state_count()) + " states";
  if (t.reduce_only_count() != grammar::kReduceOnlyStates)
    return std::to_string(t.reduce_only_count()) + " reduce-only states";
  for (const LalrConflict& c : t.conflicts)
    if (!c.resolved || c.kind != ConflictKind::shift_reduce || !is_operator(c.terminal) ||
        !is_operator_rule(c.rule))
      return "a conflict other than an operator's, in state " + std::to_string(c.state);
  if (static_cast<int>(t.conflicts.size()) != grammar::kPrecedenceConflicts)
    return std::to_string(t.conflicts.size()) + " conflicts";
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
  std::string problem = check_tables(tables);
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
