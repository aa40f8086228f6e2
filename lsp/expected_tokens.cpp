// The parser's own forward run over the tokens before the cursor; a state
// that reduces by default for a token it cannot shift takes its reductions
// first, as the engine does, and a token the grammar refuses is met as the
// recovering parse meets it, so what follows a mistake is offered too.
#include "lsp/expected_tokens.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "parser/expected_tokens.h"
#include "parser/grammar.h"

namespace lsp {

namespace {

bool is_word(const Token& token) {
  return token.code == ID || token.code == NUM;
}

// The states as the recovering parse moves its stack: a token the grammar
// refuses gets a missing token put in before it, or a cut that takes it;
// failing both, the tokens are skipped until a cut takes one.
struct RecoveringRun {
  std::vector<int16_t> states = {0};
  bool skipping = false;

  bool cut(int terminal) {
    const std::optional<expected_tokens::Cut> cut = expected_tokens::cut_taking(states, terminal);
    if (!cut) return false;
    states.resize(static_cast<size_t>(cut->keep));
    states.push_back(static_cast<int16_t>(cut->state));
    return expected_tokens::advance(states, terminal);
  }

  void read(const std::vector<Token>& tokens, size_t i) {
    const int terminal = grammar::token_class(tokens[i].code);
    if (skipping) {
      skipping = !cut(terminal);
      return;
    }
    std::vector<int16_t> before = states;
    if (expected_tokens::advance(states, terminal)) return;
    states = std::move(before);
    const bool after_word = i > 0 && is_word(tokens[i - 1]) && tokens[i - 1].line == tokens[i].line;
    const int missing = expected_tokens::missing_token(states, terminal, after_word);
    if (missing >= 0 && expected_tokens::advance(states, missing) &&
        expected_tokens::advance(states, terminal))
      return;
    skipping = !cut(terminal);
  }
};

}  // namespace

Acceptable acceptable_after(const std::vector<Token>& tokens, size_t count) {
  RecoveringRun run;
  for (size_t i = 0; i < count && i < tokens.size(); ++i) run.read(tokens, i);
  std::vector<int16_t>& states = run.states;
  Acceptable found;
  for (int terminal = 0; terminal < grammar::kTerminalCount; ++terminal)
    if (expected_tokens::accepts(states, terminal)) found.terminals.push_back(terminal);
  // Whether the name is a call's is the next token's to say: the grammar
  // takes a name then '(' only where a call may stand.
  found.call = expected_tokens::advance(states, grammar::id) &&
               expected_tokens::accepts(states, grammar::lparen);
  return found;
}

}  // namespace lsp
