// The LALR(1) construction, in the classic order: the LR(0) automaton over
// sorted kernels, lookaheads found by closing each kernel item with a marker
// terminal '#' (what reaches an item of the next state other than '#' is
// generated there; '#' means the kernel item's own lookaheads flow there),
// then actions. A state is identified by its kernel alone, which is what makes
// the automaton LALR(1) rather than canonical LR(1).
#include "construction/lalr.h"

#include <algorithm>
#include <map>

namespace {

using TerminalSet = std::vector<bool>;

// During the LR(0) phase the lookahead part stays all false and only the item matters; the later
// phases fill it.
struct Lr1Item {
  LalrItem item;
  TerminalSet lookahead;  // one more entry than terminals: the marker '#'
};

// The working state that every phase shares. The two references point at the caller's grammar and
// at the tables being built, so both must outlive the builder. build_lalr_tables initialises it by
// position, so the field order here has to match that initialiser.
struct Builder {
  const LalrGrammar& grammar;
  LalrTables& out;
  int terminal_count;
  int symbol_count;  // including $accept
  std::vector<bool> nullable;
  std::vector<TerminalSet> first;  // per symbol
  // Each pair names a kernel item that must receive whatever lookaheads the indexing item has. The
  // inner index k is the item's position in the sorted kernel, the same index that
  // LalrState::lookaheads uses.
  std::vector<std::vector<std::vector<std::pair<int, int>>>>
      links;  // [state][item] -> (state, item)

  bool is_nonterminal(int symbol) const { return symbol >= terminal_count; }
  const std::vector<int>& rhs(int rule) const { return out.rules[rule].rhs; }
  // A result of -1 means the item is complete, its dot standing after the last symbol. An empty
  // body gives -1 at dot 0.
  int symbol_after_dot(const LalrItem& item) const {
    const std::vector<int>& body = rhs(item.rule);
    return item.dot < static_cast<int>(body.size()) ? body[item.dot] : -1;
  }
};

// Adds the terminals of one set to another and tells whether any was new, which is what the
// fixpoint loops wait on. The sets may differ in length by the marker: merging a set with the
// marker into a state's lookaheads drops the marker, and merging the other way leaves it false.
bool merge_into(TerminalSet& into, const TerminalSet& from) {
  bool changed = false;
  for (size_t t = 0; t < from.size() && t < into.size(); ++t)
    if (from[t] && !into[t]) into[t] = changed = true;
  return changed;
}

// Has to run first, as it sets the counts that size everything else. Putting the start rule in
// front turns the grammar's rules[k - 1] into rule k. With 5 symbols, numbered 0 to 4, $accept
// becomes symbol 5 and symbol_count is 6.
void augment(Builder& b) {
  const LalrGrammar& g = b.grammar;
  b.out.names = g.names;
  b.out.names.push_back("$accept");
  b.out.terminal_count = g.terminal_count;
  b.out.rules.push_back({static_cast<int>(g.names.size()), {g.start, 0}});
  b.out.rules.insert(b.out.rules.end(), g.rules.begin(), g.rules.end());
  b.terminal_count = g.terminal_count;
  b.symbol_count = static_cast<int>(b.out.names.size());
}

// Computes nullable and FIRST together by repeating passes over the rules until nothing changes.
// Both only ever grow, so the loop ends. The marker's column stays false here: no symbol can begin
// with it.
void compute_first_sets(Builder& b) {
  b.nullable.assign(b.symbol_count, false);
  b.first.assign(b.symbol_count, TerminalSet(b.terminal_count + 1, false));
  for (int t = 0; t < b.terminal_count; ++t) b.first[t][t] = true;
  for (bool changed = true; changed;) {
    changed = false;
    for (const LalrRule& rule : b.out.rules) {
      bool all_nullable = true;
      // A body's symbol adds its FIRST set only while all symbols before it can be empty. For a
      // body X Y, FIRST of Y joins only if X is nullable. An empty body skips the loop, which
      // leaves all_nullable true and makes the left side nullable.
      for (int symbol : rule.rhs) {
        changed |= merge_into(b.first[rule.lhs], b.first[symbol]);
        if (!b.nullable[symbol]) {
          all_nullable = false;
          break;
        }
      }
      if (all_nullable && !b.nullable[rule.lhs]) b.nullable[rule.lhs] = changed = true;
    }
  }
}

// The terminals that can follow the symbol after the dot: FIRST of the rest
// of the body, and `after` when all of that rest can be empty.
TerminalSet follow_in_body(const Builder& b, const LalrItem& item, const TerminalSet& after) {
  TerminalSet result(b.terminal_count + 1, false);
  const std::vector<int>& body = b.rhs(item.rule);
  // If the symbol after the dot is the last one, this loop does not run and the result is `after`
  // alone. With one more symbol C behind it, the result is FIRST(C), joined by `after` only when C
  // is nullable.
  for (size_t k = item.dot + 1; k < body.size(); ++k) {
    merge_into(result, b.first[body[k]]);
    if (!b.nullable[body[k]]) return result;
  }
  merge_into(result, after);
  return result;
}

// Closes the seed items: every rule of a nonterminal after a dot joins with
// its dot at 0 and the lookaheads that can follow that nonterminal.
std::vector<Lr1Item> closure(const Builder& b, std::vector<Lr1Item> items) {
  // Maps a rule to the position of its dot-at-0 item, so each rule joins once and later finds only
  // widen its lookaheads. Seeds are not entered: apart from the start item their dots are past 0,
  // and no body contains $accept, so none can be added a second time.
  std::vector<int> added(b.out.rules.size(), -1);
  // An item can widen the lookaheads of one that stands before it, as left recursion does, and
  // that one must then pass the gain on. Hence whole passes are repeated until one changes
  // nothing.
  for (bool changed = true; changed;) {
    changed = false;
    // The loop goes by index because push_back may reallocate the vector. Items added during a
    // pass are visited in the same pass.
    for (size_t i = 0; i < items.size(); ++i) {
      int symbol = b.symbol_after_dot(items[i].item);
      if (symbol < 0 || !b.is_nonterminal(symbol)) continue;
      TerminalSet lookahead = follow_in_body(b, items[i].item, items[i].lookahead);
      for (size_t r = 0; r < b.out.rules.size(); ++r) {
        if (b.out.rules[r].lhs != symbol) continue;
        if (added[r] < 0) {
          added[r] = static_cast<int>(items.size());
          items.push_back({{static_cast<int>(r), 0}, lookahead});
          changed = true;
        } else {
          changed |= merge_into(items[added[r]].lookahead, lookahead);
        }
      }
    }
  }
  return items;
}

// Closes all kernel items of a state at once. Without lookaheads it serves the LR(0) phase; with
// them the result is right only after propagation has finished.
std::vector<Lr1Item> close_kernel(const Builder& b, const LalrState& state, bool with_lookaheads) {
  std::vector<Lr1Item> seeds;
  for (size_t k = 0; k < state.kernel.size(); ++k) {
    TerminalSet lookahead(b.terminal_count + 1, false);
    if (with_lookaheads) merge_into(lookahead, state.lookaheads[k]);
    seeds.push_back({state.kernel[k], lookahead});
  }
  return closure(b, std::move(seeds));
}

using KernelKey = std::vector<std::pair<int, int>>;

KernelKey key_of(const std::vector<LalrItem>& kernel) {
  KernelKey key;
  for (const LalrItem& item : kernel) key.emplace_back(item.rule, item.dot);
  return key;
}

// Sorting makes the kernel canonical: the same items collected in another order give the same key
// and so the same state. Adding a state may reallocate the states vector, so no reference into it
// may be held across this call.
int find_or_add_state(Builder& b, std::map<KernelKey, int>& index, std::vector<LalrItem> kernel) {
  std::sort(kernel.begin(), kernel.end(), [](const LalrItem& x, const LalrItem& y) {
    return x.rule != y.rule ? x.rule < y.rule : x.dot < y.dot;
  });
  KernelKey key = key_of(kernel);
  auto found = index.find(key);
  if (found != index.end()) return found->second;
  int number = b.out.state_count();
  index.emplace(std::move(key), number);
  LalrState state;
  // The lookahead sets are sized from the kernel before the kernel is moved away, and have no
  // entry for the marker.
  state.lookaheads.assign(kernel.size(), TerminalSet(b.terminal_count, false));
  state.kernel = std::move(kernel);
  state.next.assign(b.symbol_count, -1);
  b.out.states.push_back(std::move(state));
  return number;
}

// States are numbered in the order they are found: breadth first from state
// 0, each state's successors in symbol order.
void build_lr0_states(Builder& b) {
  std::map<KernelKey, int> index;
  find_or_add_state(b, index, {{0, 0}});
  // The state count is read anew each time, so the states vector doubles as the work queue: the
  // loop ends once every state found has been expanded.
  for (int s = 0; s < b.out.state_count(); ++s) {
    std::vector<Lr1Item> items = close_kernel(b, b.out.states[s], false);
    for (int symbol = 0; symbol < b.symbol_count; ++symbol) {
      std::vector<LalrItem> kernel;
      for (const Lr1Item& entry : items)
        if (b.symbol_after_dot(entry.item) == symbol)
          kernel.push_back({entry.item.rule, entry.item.dot + 1});
      if (kernel.empty()) continue;
      int target = find_or_add_state(b, index, std::move(kernel));
      // The state is indexed again here, after the call that may have moved it.
      b.out.states[s].next[symbol] = target;
    }
  }
}

// Returns the kernel's size when the item is absent, which fill_state_actions uses as a membership
// test.
int kernel_index(const LalrState& state, const LalrItem& item) {
  auto found = std::find(state.kernel.begin(), state.kernel.end(), item);
  return static_cast<int>(found - state.kernel.begin());
}

void find_spontaneous_and_links(Builder& b) {
  const int marker = b.terminal_count;
  b.links.resize(b.out.states.size());
  for (int s = 0; s < b.out.state_count(); ++s) {
    const LalrState& state = b.out.states[s];
    b.links[s].resize(state.kernel.size());
    for (size_t k = 0; k < state.kernel.size(); ++k) {
      // Each kernel item is closed alone with only the marker, so that a marker found on a closure
      // item is known to come from this kernel item. For A -> x . B the item B -> . y keeps the
      // marker, and B -> y . in the next state gets a link. For the start item, $end follows the
      // start symbol, so $end is generated and no marker passes into the start symbol's rules.
      TerminalSet only_marker(b.terminal_count + 1, false);
      only_marker[marker] = true;
      for (const Lr1Item& entry : closure(b, {{state.kernel[k], only_marker}})) {
        int symbol = b.symbol_after_dot(entry.item);
        if (symbol < 0) continue;
        // This is never -1: the item belongs to the closure from which build_lr0_states filled the
        // row.
        int target = state.next[symbol];
        LalrState& to = b.out.states[target];
        int j = kernel_index(to, {entry.item.rule, entry.item.dot + 1});
        merge_into(to.lookaheads[j], entry.lookahead);
        if (entry.lookahead[marker]) b.links[s][k].emplace_back(target, j);
      }
    }
  }
}

void propagate_lookaheads(Builder& b) {
  // One pass may carry a lookahead only part of the way when a link leads to a lower-numbered
  // state. Cycles of links do no harm, since the sets only grow.
  for (bool changed = true; changed;) {
    changed = false;
    for (int s = 0; s < b.out.state_count(); ++s)
      for (size_t k = 0; k < b.links[s].size(); ++k)
        for (auto [t, j] : b.links[s][k])
          changed |= merge_into(b.out.states[t].lookaheads[j], b.out.states[s].lookaheads[k]);
  }
}

// A rule takes the level of the rightmost terminal in its body that has one; terminals without a
// level are passed over. A body E + E gets the level of +, and a body without such a terminal gets
// 0.
int rule_precedence(const Builder& b, int rule) {
  const std::vector<int>& prec = b.grammar.precedence;
  const std::vector<int>& body = b.rhs(rule);
  for (auto it = body.rbegin(); it != body.rend(); ++it)
    if (*it < b.terminal_count && *it < static_cast<int>(prec.size()) && prec[*it] > 0)
      return prec[*it];
  return 0;
}

int terminal_precedence(const Builder& b, int terminal) {
  const std::vector<int>& prec = b.grammar.precedence;
  return terminal < static_cast<int>(prec.size()) ? prec[terminal] : 0;
}

bool terminal_is_left(const Builder& b, int terminal) {
  const std::vector<Assoc>& assoc = b.grammar.assoc;
  return terminal >= static_cast<int>(assoc.size()) || assoc[terminal] == Assoc::left;
}

void add_shift_reduce(Builder& b, int state, int terminal, int rule) {
  int& entry = b.out.action[state * b.terminal_count + terminal];
  int rule_level = rule_precedence(b, rule);
  int token_level = terminal_precedence(b, terminal);
  bool resolved = rule_level > 0 && token_level > 0;
  // The conflict is recorded before the entry can be overwritten, because `entry` still holds the
  // shift's target here.
  b.out.conflicts.push_back({state, terminal, ConflictKind::shift_reduce, rule, entry, resolved,
                             rule_level, token_level});
  if (!resolved) return;
  // Rule level 2 against token level 1 reduces, and 1 against 2 keeps the shift. At 1 against 1 a
  // left-associative token reduces and a right-associative one shifts. The state's next row keeps
  // the shift target even when the reduction wins, so the action table is what counts.
  if (rule_level > token_level || (rule_level == token_level && terminal_is_left(b, terminal)))
    entry = -rule;
}

void add_reduce(Builder& b, int state, int terminal, int rule) {
  int& entry = b.out.action[state * b.terminal_count + terminal];
  if (entry == kErrorEntry) {
    entry = -rule;
  } else if (entry > 0) {
    add_shift_reduce(b, state, terminal, rule);
  } else if (entry != kAcceptEntry) {
    // With -5 in the entry and rule 3 arriving, rule 3 is kept and rule 5 is recorded as the
    // other.
    int kept = std::min(-entry, rule);
    int other = std::max(-entry, rule);
    b.out.conflicts.push_back(
        {state, terminal, ConflictKind::reduce_reduce, kept, other, false, 0, 0});
    entry = -kept;
  }
}

void fill_state_actions(Builder& b, int s) {
  const LalrState& state = b.out.states[s];
  // Shifts go in before reductions, since add_reduce detects a shift/reduce conflict by finding a
  // positive entry. State 0 is never a target, because every kernel reached by a move has its dot
  // past 0, so a shift cannot be mistaken for kErrorEntry.
  for (int t = 0; t < b.terminal_count; ++t)
    if (state.next[t] >= 0) b.out.action[s * b.terminal_count + t] = state.next[t];
  // Item {0, 2} is the start rule with its dot past $end, so this state is entered after end of
  // input was shifted. It accepts in column 0, and rule 0 itself is never reduced.
  if (kernel_index(state, {0, 2}) < static_cast<int>(state.kernel.size())) {
    b.out.action[s * b.terminal_count] = kAcceptEntry;
    b.out.accept_state = s;
  }
  std::vector<Lr1Item> items = close_kernel(b, state, true);
  // Rule order makes the order of the recorded conflicts independent of how the closure found its
  // items.
  std::sort(items.begin(), items.end(),
            [](const Lr1Item& x, const Lr1Item& y) { return x.item.rule < y.item.rule; });
  for (const Lr1Item& entry : items) {
    if (entry.item.rule == 0 || b.symbol_after_dot(entry.item) >= 0) continue;
    for (int t = 0; t < b.terminal_count; ++t)
      if (entry.lookahead[t]) add_reduce(b, s, t, entry.item.rule);
  }
}

// The rule with the most reduce entries becomes the state's default, and its
// entries are dropped: it now covers every terminal the state does not shift.
void choose_default_reduction(Builder& b, int s) {
  std::map<int, int> entries_per_rule;
  int* row = &b.out.action[s * b.terminal_count];
  for (int t = 0; t < b.terminal_count; ++t)
    if (row[t] < 0 && row[t] != kAcceptEntry) ++entries_per_rule[-row[t]];
  int best = 0, best_count = 0;
  // The map runs in rule order and the test is strict, so a tie goes to the lower rule: rules 2
  // and 5 with three entries each give rule 2. Zero can stand for no default because rule 0 has no
  // reduce entries.
  for (auto [rule, count] : entries_per_rule)
    if (count > best_count) {
      best = rule;
      best_count = count;
    }
  b.out.default_rule[s] = best;
  if (best == 0) return;
  bool only_default = true;
  for (int t = 0; t < b.terminal_count; ++t) {
    if (row[t] == -best) row[t] = kErrorEntry;
    if (row[t] != kErrorEntry) only_default = false;
  }
  // True when no shift, accept or other reduction is left in the row, so the parser can reduce
  // without looking at a token.
  b.out.reduce_only[s] = only_default;
}

void fill_actions(Builder& b) {
  int states = b.out.state_count();
  b.out.action.assign(static_cast<size_t>(states) * b.terminal_count, kErrorEntry);
  b.out.default_rule.assign(states, 0);
  b.out.reduce_only.assign(states, false);
  for (int s = 0; s < states; ++s) {
    fill_state_actions(b, s);
    choose_default_reduction(b, s);
  }
}

}  // namespace

// Each phase reads what those before it completed. The states must all exist before links are
// indexed by state, and the lookaheads must be final before actions are filled, or reductions
// would be missing.
LalrTables build_lalr_tables(const LalrGrammar& grammar) {
  LalrTables tables;
  Builder b{grammar, tables, 0, 0, {}, {}, {}};
  augment(b);
  compute_first_sets(b);
  build_lr0_states(b);
  find_spontaneous_and_links(b);
  propagate_lookaheads(b);
  fill_actions(b);
  return tables;
}

int LalrTables::reduce_only_count() const {
  return static_cast<int>(std::count(reduce_only.begin(), reduce_only.end(), true));
}

// Reduce/reduce conflicts are always recorded as unresolved, so asking for resolved ones of that
// kind gives 0.
int LalrTables::conflict_count(ConflictKind kind, bool resolved) const {
  return static_cast<int>(std::count_if(conflicts.begin(), conflicts.end(), [&](const auto& c) {
    return c.kind == kind && c.resolved == resolved;
  }));
}
