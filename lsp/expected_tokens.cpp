// A copy of the engine's loop on a stack of states alone: no values, no
// actions. A state that reduces by default for any token it cannot shift
// takes its reductions first, as the engine does, so a terminal counts as
// acceptable only when some state it leads to shifts it.
#include "lsp/expected_tokens.h"

#include "parser/grammar.h"
#include "parser/parse_tables.h"

namespace lsp {

namespace {

using States = std::vector<int>;

constexpr int kStepLimit = 100000;

bool reduce(States& states, int rule) {
  const int length = grammar::kRuleShape.length[rule];
  if (static_cast<int>(states.size()) <= length) return false;
  states.resize(states.size() - static_cast<size_t>(length));
  const int lhs = grammar::kRuleShape.lhs[rule] - grammar::kTerminalCount;
  states.push_back(parse_tables::kGoto[states.back()][lhs]);
  return true;
}

// Moves the stack over one terminal; false when the grammar refuses it.
// Accepting counts as taking it.
bool take(States& states, int terminal) {
  for (int step = 0; step < kStepLimit; ++step) {
    const int state = states.back();
    const int rule = parse_tables::kDefaultRule[state];
    if (!parse_tables::kReduceOnly[state]) {
      const int action =
          terminal == grammar::kUndefinedTerminal ? 0 : parse_tables::kAction[state][terminal];
      if (action == parse_tables::kAccept) return true;
      if (action > 0) {
        states.push_back(action);
        return true;
      }
      if (rule == 0) return false;
    }
    if (!reduce(states, rule)) return false;
  }
  return false;
}

}  // namespace

std::vector<int> acceptable_terminals(const std::vector<vostrel::SourceToken>& tokens,
                                      size_t count) {
  States states = {0};
  for (size_t i = 0; i < count && i < tokens.size(); ++i)
    if (!take(states, grammar::token_class(tokens[i].code))) return {};
  std::vector<int> found;
  for (int terminal = 0; terminal < grammar::kTerminalCount; ++terminal) {
    States trial = states;
    if (take(trial, terminal)) found.push_back(terminal);
  }
  return found;
}

}  // namespace lsp
