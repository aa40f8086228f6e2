// The LALR(1) automaton as a report and as a graph. The report lists exactly
// the entries of the tables, so the compiled tables can be read back from it:
// "on T shift to state N", "on T reduce by rule N", "on $end accept",
// "otherwise reduce by rule N" for the default reduction, "reduce by rule N
// without reading a token" for a reduce-only state, "on X go to state N".
#include "construction/lalr_views.h"

#include <string>

namespace {

// Shows the dot in its place, as in "E -> E + . T". The bound includes the body's length so that a
// dot at the very end is written as well.
std::string item_text(const LalrTables& t, const LalrItem& item) {
  const LalrRule& rule = t.rules[item.rule];
  std::string out = t.names[rule.lhs] + " ->";
  for (size_t k = 0; k <= rule.rhs.size(); ++k) {
    if (static_cast<int>(k) == item.dot) out += " .";
    if (k < rule.rhs.size()) out += " " + t.names[rule.rhs[k]];
  }
  return out;
}

// The same form without a dot; a rule with an empty body ends at the arrow.
std::string rule_text(const LalrTables& t, int r) {
  std::string out = t.names[t.rules[r].lhs] + " ->";
  for (int symbol : t.rules[r].rhs) out += " " + t.names[symbol];
  return out;
}

void append_kernel(const LalrTables& t, int s, std::string& out) {
  out += "  kernel:\n";
  const LalrState& state = t.states[s];
  // Kernel items and lookahead sets share the index k. An item without lookaheads gets empty
  // brackets, as the start rule's items do.
  for (size_t k = 0; k < state.kernel.size(); ++k) {
    out += "    " + item_text(t, state.kernel[k]) + "   [";
    const char* separator = "";
    for (int terminal = 0; terminal < t.terminal_count; ++terminal) {
      if (!state.lookaheads[k][terminal]) continue;
      out += separator + t.names[terminal];
      separator = " ";
    }
    out += "]\n";
  }
}

void append_actions(const LalrTables& t, int s, std::string& out) {
  // A reduce-only row holds no entries and its default rule is never 0, so one line tells
  // everything and the loop below would find nothing.
  if (t.reduce_only[s]) {
    out += "  reduce by rule " + std::to_string(t.default_rule[s]) + " without reading a token\n";
    return;
  }
  for (int terminal = 0; terminal < t.terminal_count; ++terminal) {
    int entry = t.action_at(s, terminal);
    if (entry == kErrorEntry) continue;
    out += "  on " + t.names[terminal];
    // Accept has to be tested before the sign, since its entry is negative like a reduction's.
    if (entry == kAcceptEntry)
      out += " accept\n";
    else if (entry > 0)
      out += " shift to state " + std::to_string(entry) + "\n";
    else
      out += " reduce by rule " + std::to_string(-entry) + "\n";
  }
  if (t.default_rule[s] != 0)
    out += "  otherwise reduce by rule " + std::to_string(t.default_rule[s]) + "\n";
}

void append_gotos(const LalrTables& t, int s, std::string& out) {
  for (int symbol = t.terminal_count; symbol < static_cast<int>(t.names.size()); ++symbol)
    if (t.goto_at(s, symbol) >= 0)
      out +=
          "  on " + t.names[symbol] + " go to state " + std::to_string(t.goto_at(s, symbol)) + "\n";
}

// Why precedence chose what it chose, in the terms the grammar states it.
std::string precedence_choice(const LalrTables& t, const LalrConflict& c) {
  // Expects a resolved shift/reduce conflict, where both levels are above 0. The outcome is not
  // stored in the conflict, so it is read back from the final action table.
  const std::string rule = "rule " + std::to_string(c.rule);
  const std::string& token = t.names[c.terminal];
  const std::string rule_level = std::to_string(c.rule_level);
  const std::string token_level = std::to_string(c.token_level);
  // Only a positive entry means that the shift won. A winning reduction leaves either its negative
  // entry or, if its rule became the state's default, 0.
  const bool shifts = t.action_at(c.state, c.terminal) > 0;
  // Equal levels mean that associativity decided. A rule 2 and a left-associative + both at level
  // 1 give "reduce, as rule 2 and + are both at level 1, left-associative".
  if (c.rule_level == c.token_level)
    return (shifts ? "shift, as " : "reduce, as ") + rule + " and " + token +
           " are both at level " + rule_level +
           (shifts ? ", right-associative" : ", left-associative");
  // The levels differ from here on, so a kept shift means that the token's level was the higher
  // one, and a reduction that the rule's was.
  if (shifts)
    return "shift, as " + token + " at level " + token_level + " binds tighter than " + rule +
           " at level " + rule_level;
  return "reduce, as " + rule + " at level " + rule_level + " binds tighter than " + token +
         " at level " + token_level;
}

// What the construction kept, and why.
std::string settlement(const LalrTables& t, const LalrConflict& c) {
  // This kind is tested first because its conflicts are unresolved too and would otherwise be
  // reported as keeping a shift. The construction stores the lower-numbered rule, the one kept, in
  // c.rule.
  if (c.kind == ConflictKind::reduce_reduce)
    return "not settled: rule " + std::to_string(c.rule) + " is kept";
  if (!c.resolved) return "not settled: the shift is kept";
  return "settled by precedence: " + precedence_choice(t, c);
}

// Names both choices and then the outcome, as in "conflict on +: shift to state 4 or reduce by
// rule 2; not settled: the shift is kept".
void append_conflicts(const LalrTables& t, int s, std::string& out) {
  for (const LalrConflict& c : t.conflicts) {
    if (c.state != s) continue;
    out += "  conflict on " + t.names[c.terminal] + ": ";
    if (c.kind == ConflictKind::shift_reduce)
      out += "shift to state " + std::to_string(c.other) + " or reduce by rule " +
             std::to_string(c.rule);
    else
      out += "reduce by rule " + std::to_string(c.rule) + " or by rule " + std::to_string(c.other);
    out += "; " + settlement(t, c) + "\n";
  }
}

}  // namespace

// Rules come first, under the numbers that the state sections refer to. Each state then shows its
// kernel before the actions, gotos and conflicts that follow from it.
std::string lalr_report(const LalrTables& t) {
  std::string out = "rules (rule 0 is the start rule that the construction adds):\n";
  for (size_t r = 0; r < t.rules.size(); ++r)
    out += "  rule " + std::to_string(r) + ": " + rule_text(t, static_cast<int>(r)) + "\n";
  for (int s = 0; s < t.state_count(); ++s) {
    out += "\nstate " + std::to_string(s) + (t.reduce_only[s] ? " (reduce-only)" : "") + "\n";
    append_kernel(t, s, out);
    append_actions(t, s, out);
    append_gotos(t, s, out);
    append_conflicts(t, s, out);
  }
  return out;
}

std::string lalr_graph(const LalrTables& t) {
  std::string out =
      "digraph lalr_automaton {\n"
      "  rankdir=LR;\n"
      "  node [shape=box, fontname=\"Helvetica\"];\n";
  for (int s = 0; s < t.state_count(); ++s) {
    // In a Graphviz label, \l ends a line and aligns it to the left; the doubled backslash puts it
    // into the output as two characters.
    out += "  s" + std::to_string(s) + " [label=\"state " + std::to_string(s) + "\\l";
    for (const LalrItem& item : t.states[s].kernel) out += item_text(t, item) + "\\l";
    if (t.default_rule[s] != 0)
      out += (t.reduce_only[s] ? "reduce by rule " : "otherwise reduce by rule ") +
             std::to_string(t.default_rule[s]) + "\\l";
    out += "\"";
    if (t.reduce_only[s]) out += ", style=filled, fillcolor=lightgrey";
    // The accepting state is drawn with a double border.
    if (s == t.accept_state) out += ", peripheries=2";
    out += "];\n";
  }
  for (int s = 0; s < t.state_count(); ++s)
    for (int symbol = 0; symbol < static_cast<int>(t.names.size()); ++symbol) {
      // A shift that precedence gave up for a reduction is no move.
      int target = t.goto_at(s, symbol);
      // A terminal's edge needs the action table to agree with the next row. If next says 7 but
      // the action is -3, or 0 because rule 3 became the default, no edge is drawn. Nonterminals
      // have no action column, so their gotos are drawn unchecked.
      if (target < 0 || (symbol < t.terminal_count && t.action_at(s, symbol) != target)) continue;
      out += "  s" + std::to_string(s) + " -> s" + std::to_string(target) + " [label=\"" +
             t.names[symbol] + "\"" + (symbol < t.terminal_count ? "" : ", style=dashed") + "];\n";
    }
  out += "}\n";
  return out;
}
