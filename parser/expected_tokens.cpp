// The forward run keeps the states it pushes apart from the given stack, so
// the stack itself is never copied: a reduction pops the pushed states first
// and then moves down the given ones.
#include "parser/expected_tokens.h"

#include "parser/grammar.h"
#include "parser/parse_tables.h"
#include "scanner/token_rules.h"

namespace expected_tokens {

namespace {

struct ForwardRun {
  std::span<const int16_t> base;
  size_t base_depth;
  std::vector<int16_t> pushed;

  explicit ForwardRun(std::span<const int16_t> states) : base(states), base_depth(states.size()) {}

  size_t depth() const { return base_depth + pushed.size(); }
  int top() const { return pushed.empty() ? base[base_depth - 1] : pushed.back(); }
  void pop(size_t n) {
    size_t from_pushed = std::min(n, pushed.size());
    pushed.resize(pushed.size() - from_pushed);
    base_depth -= n - from_pushed;
  }
  void push(int state) { pushed.push_back(static_cast<int16_t>(state)); }
};

// The same moves on a stack that is the caller's own.
struct OwnStack {
  std::vector<int16_t>& states;

  size_t depth() const { return states.size(); }
  int top() const { return states.back(); }
  void pop(size_t n) { states.resize(states.size() - n); }
  void push(int state) { states.push_back(static_cast<int16_t>(state)); }
};

// Reduces by default rules until a state acts on `terminal`; returns that
// action (a state to shift to, or kAccept), 0 when the terminal is refused.
template <typename Stack>
int reduce_until_taken(Stack& run, int terminal) {
  using grammar::kRuleShape;
  if (run.depth() == 0 || terminal < 0 || terminal >= grammar::kTerminalCount) return 0;
  // Each reduction either shrinks the stack or is one of the few empty
  // rules, which lead to a state that reads; the bound only guards against
  // a table that would loop.
  for (int steps = 0; steps < 100000; ++steps) {
    int state = run.top();
    if (!parse_tables::kReduceOnly[state] && parse_tables::kAction[state][terminal] != 0)
      return parse_tables::kAction[state][terminal];
    int rule = parse_tables::kDefaultRule[state];
    if (rule == 0) return 0;
    int length = kRuleShape.length[rule];
    if (static_cast<size_t>(length) >= run.depth()) return 0;
    run.pop(static_cast<size_t>(length));
    run.push(parse_tables::kGoto[run.top()][kRuleShape.lhs[rule] - grammar::kTerminalCount]);
  }
  return 0;
}

}  // namespace

bool accepts(std::span<const int16_t> states, int terminal) {
  ForwardRun run(states);
  return reduce_until_taken(run, terminal) != 0;
}

bool advance(std::vector<int16_t>& states, int terminal) {
  OwnStack stack{states};
  int action = reduce_until_taken(stack, terminal);
  if (action > 0) stack.push(action);
  return action != 0;
}

int missing_token(std::span<const int16_t> states, int terminal, bool after_word_on_line) {
  const bool word = terminal == grammar::id || terminal == grammar::num;
  if (terminal == grammar::kUndefinedTerminal || (word && after_word_on_line)) return -1;
  for (int missing = 0; missing < grammar::kTerminalCount; ++missing) {
    if (!closes_construct(missing)) continue;
    std::vector<int16_t> moved(states.begin(), states.end());
    if (advance(moved, missing) && accepts(moved, terminal)) return missing;
  }
  return -1;
}

// The smallest part of the source that the rest can follow first.
constexpr grammar::Symbol kRecoverySymbols[] = {grammar::stmt, grammar::function_def};

std::optional<Cut> cut_taking(std::span<const int16_t> states, int terminal) {
  if (terminal == grammar::kUndefinedTerminal) return std::nullopt;
  std::vector<int16_t> kept(states.begin(), states.end());
  for (auto keep = static_cast<int>(states.size()); keep >= 1; --keep) {
    kept.resize(static_cast<size_t>(keep));
    for (grammar::Symbol symbol : kRecoverySymbols) {
      const int next = parse_tables::kGoto[kept.back()][symbol - grammar::kTerminalCount];
      if (next == 0) continue;
      kept.push_back(static_cast<int16_t>(next));
      const bool takes = accepts(kept, terminal);
      kept.pop_back();
      if (takes) return Cut{keep, symbol, next};
    }
  }
  return std::nullopt;
}

std::vector<int> acceptable(std::span<const int16_t> states, std::span<const int16_t> after) {
  std::vector<int> closing;
  std::vector<int> direct;
  std::vector<int> rest;
  const int after_top = after.empty() ? -1 : after.back();
  for (int t = 0; t < grammar::kTerminalCount; ++t) {
    if (!accepts(states, t)) continue;
    const bool shifted_after = after_top >= 0 && !parse_tables::kReduceOnly[after_top] &&
                               parse_tables::kAction[after_top][t] != 0;
    (!shifted_after ? rest : closes_construct(t) ? closing : direct).push_back(t);
  }
  closing.insert(closing.end(), direct.begin(), direct.end());
  closing.insert(closing.end(), rest.begin(), rest.end());
  return closing;
}

// The token row that returns the terminal's code; null for the end of input
// and for a name or a number, whose rows describe them instead of spelling.
const TokenRule* fixed_row(int terminal) {
  if (terminal <= grammar::end_of_input || terminal >= grammar::kTerminalCount) return nullptr;
  for (const TokenRule& row : kTokenRules)
    if (row.action == RuleAction::return_token && row.token == grammar::kTerminals[terminal].code)
      return &row;
  return nullptr;
}

std::string terminal_text(int terminal) {
  if (terminal == grammar::end_of_input) return "end of input";
  if (terminal == grammar::num) return "number";
  if (terminal == grammar::id) return "name";
  const TokenRule* row = fixed_row(terminal);
  if (row == nullptr) return grammar::kTerminals[terminal].name;
  // Appended, not concatenated: GCC 12 at -O2 misreads the concatenation's
  // copy as overlapping (-Wrestrict).
  std::string text = "'";
  text.append(row->shown);
  text.push_back('\'');
  return text;
}

TokenGroup group_of(int terminal) {
  if (terminal == grammar::num) return TokenGroup::number;
  if (terminal == grammar::id) return TokenGroup::name;
  const TokenRule* row = fixed_row(terminal);
  return row == nullptr ? TokenGroup::other : row->group;
}

bool closes_construct(int terminal) {
  return terminal == grammar::semicolon || terminal == grammar::rparen ||
         terminal == grammar::kw_end;
}

int accessing_symbol(int state) {
  if (state <= 0) return -1;
  for (int from = 0; from < grammar::kStateCount; ++from) {
    for (int t = 0; t < grammar::kTerminalCount; ++t)
      if (parse_tables::kAction[from][t] == state) return t;
    for (int n = 0; n < grammar::kNonterminalCount; ++n)
      if (parse_tables::kGoto[from][n] == state) return grammar::kTerminalCount + n;
  }
  return -1;
}

}  // namespace expected_tokens
