// The readable form of the construction's result, for debugging a grammar
// and for tests that write small automata out by hand. Only kernel items are
// listed; the closure follows from them.
#include <string>

#include "construction/lalr.h"

namespace {

// Writes one kernel item and its lookaheads, as in "E -> E . + T  [$end +]".
void append_item(const LalrTables& t, const LalrItem& item, const std::vector<bool>& lookahead,
                 std::string& out) {
  const LalrRule& rule = t.rules[item.rule];
  out += "  " + t.names[rule.lhs] + " ->";
  // The loop runs one step past the last symbol so that a complete item still shows its dot, as in
  // "E -> T .". The dot is written before the symbol at the same position.
  for (size_t k = 0; k <= rule.rhs.size(); ++k) {
    if (static_cast<int>(k) == item.dot) out += " .";
    if (k < rule.rhs.size()) out += " " + t.names[rule.rhs[k]];
  }
  out += "  [";
  const char* separator = "";
  for (int terminal = 0; terminal < t.terminal_count; ++terminal) {
    if (!lookahead[terminal]) continue;
    out += separator + t.names[terminal];
    separator = " ";
  }
  out += "]\n";
}

// Terminals whose reduction became the default have no entry left in the row, so they appear only
// through the default line.
void append_actions(const LalrTables& t, int s, std::string& out) {
  for (int terminal = 0; terminal < t.terminal_count; ++terminal) {
    int entry = t.action_at(s, terminal);
    if (entry == kErrorEntry) continue;
    out += "  " + t.names[terminal] + " ";
    // The accept entry is negative too, so it must be tested before the last branch, which would
    // print it as a reduction.
    if (entry == kAcceptEntry)
      out += "accept\n";
    else if (entry > 0)
      out += "shift " + std::to_string(entry) + "\n";
    else
      out += "reduce " + std::to_string(-entry) + "\n";
  }
  if (t.default_rule[s] != 0) out += "  default reduce " + std::to_string(t.default_rule[s]) + "\n";
  // Starts at the first nonterminal: the moves on terminals are in the same next row but are
  // already shown as shifts.
  for (int symbol = t.terminal_count; symbol < static_cast<int>(t.names.size()); ++symbol)
    if (t.goto_at(s, symbol) >= 0)
      out += "  " + t.names[symbol] + " goto " + std::to_string(t.goto_at(s, symbol)) + "\n";
}

// The meaning of `other` depends on the kind: a state for a shift, a second rule otherwise. In a
// reduce/reduce conflict the rule printed first is the one kept.
void append_conflict(const LalrTables& t, const LalrConflict& c, std::string& out) {
  out += "  conflict on " + t.names[c.terminal] + ": ";
  if (c.kind == ConflictKind::shift_reduce)
    out += "shift " + std::to_string(c.other) + " / reduce " + std::to_string(c.rule);
  else
    out += "reduce " + std::to_string(c.rule) + " / reduce " + std::to_string(c.other);
  out += c.resolved ? ", resolved by precedence\n" : ", unresolved\n";
}

}  // namespace

std::string LalrTables::dump() const {
  std::string out;
  for (int s = 0; s < state_count(); ++s) {
    out += "state " + std::to_string(s) + (reduce_only[s] ? " (reduce-only)" : "") + "\n";
    for (size_t k = 0; k < states[s].kernel.size(); ++k)
      append_item(*this, states[s].kernel[k], states[s].lookaheads[k], out);
    append_actions(*this, s, out);
    // Conflicts are kept in one list for all states, so each state picks out its own, in the order
    // they were recorded.
    for (const LalrConflict& c : conflicts)
      if (c.state == s) append_conflict(*this, c, out);
  }
  return out;
}
