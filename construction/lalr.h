// A general LALR(1) table construction for small grammars. It builds the
// LR(0) automaton, computes each kernel item's lookaheads by spontaneous
// generation and propagation, settles shift/reduce conflicts by operator
// precedence and gives every state that reduces a default reduction. The
// parse tables of the source language come from here, computed once when the
// translator is built; tests run it on grammars small enough to check by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Assoc : uint8_t { left, right };

struct LalrRule {
  int lhs;
  std::vector<int> rhs;
};

// Symbols 0 to terminal_count - 1 are terminals, symbol 0 being end of
// input; the rest are nonterminals. The construction adds rule 0,
// "$accept -> start $end", with a left side of its own after the last symbol.
struct LalrGrammar {
  std::vector<std::string> names;  // one per symbol
  int terminal_count = 0;
  int start = 0;
  std::vector<LalrRule> rules;  // rules[k - 1] is rule k
  std::vector<int> precedence;  // per terminal, 0 for none; may be empty
  std::vector<Assoc> assoc;     // per terminal; left where absent
};

struct LalrItem {
  int rule;
  int dot;
  bool operator==(const LalrItem&) const = default;
};

struct LalrState {
  std::vector<LalrItem> kernel;               // sorted by rule, then dot
  std::vector<std::vector<bool>> lookaheads;  // per kernel item, per terminal
  std::vector<int> next;                      // per symbol: the state reached, or -1
};

enum class ConflictKind : uint8_t { shift_reduce, reduce_reduce };

// `other` is the state a shift goes to, or the second rule of a
// reduce/reduce conflict. An unresolved conflict keeps the shift, or the
// lower-numbered rule.
struct LalrConflict {
  int state;
  int terminal;
  ConflictKind kind;
  int rule;
  int other;
  bool resolved;  // by precedence
  // The precedence levels compared, 0 for none; for a shift/reduce conflict.
  int rule_level;
  int token_level;
};

// Entries of LalrTables::action.
inline constexpr int kErrorEntry = 0;  // use the default reduction, or fail
inline constexpr int kAcceptEntry = -32768;
// A positive entry shifts to that state; a negative one reduces by -entry,
// which happens only for a rule other than the state's default.

struct LalrTables {
  std::vector<std::string> names;  // the grammar's, then "$accept"
  std::vector<LalrRule> rules;     // rule 0 is the start rule
  int terminal_count = 0;
  std::vector<LalrState> states;
  std::vector<int> action;        // [state * terminal_count + terminal]
  std::vector<int> default_rule;  // per state, 0 for none
  std::vector<bool> reduce_only;  // per state: reduces without a lookahead
  std::vector<LalrConflict> conflicts;
  int accept_state = -1;

  int state_count() const { return static_cast<int>(states.size()); }
  int action_at(int state, int terminal) const { return action[state * terminal_count + terminal]; }
  int goto_at(int state, int symbol) const { return states[state].next[symbol]; }
  int reduce_only_count() const;
  int conflict_count(ConflictKind kind, bool resolved) const;
  // Every state with its kernel items and their lookaheads, its actions,
  // gotos, default reduction and conflicts, for reading by a person.
  std::string dump() const;
};

LalrTables build_lalr_tables(const LalrGrammar& grammar);
