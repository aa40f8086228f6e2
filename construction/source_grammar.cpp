/*
 * Copies the grammar's constant tables into a new LalrGrammar: names in symbol order, each rule
 * with its right side cut to rhs_length, and terminals in row order, all left-associative.
 */
#include "construction/source_grammar.h"

#include "parser/grammar.h"

LalrGrammar source_grammar() {
  using namespace grammar;
  LalrGrammar g;
  for (int symbol = 0; symbol < kSymbolCount; ++symbol) g.names.push_back(symbol_name(symbol));
  g.terminal_count = kTerminalCount;
  g.start = kStartSymbol;
  for (const RuleRow& row : kRules) {
    LalrRule rule{row.lhs, {}};
    for (int k = 0; k < rhs_length(row); ++k) rule.rhs.push_back(row.rhs[k]);
    g.rules.push_back(rule);
  }
  for (const TerminalRow& t : kTerminals) {
    g.precedence.push_back(t.precedence);
    g.assoc.push_back(Assoc::left);
  }
  return g;
}
