// The parser's own forward run over the tokens before the cursor; a state
// that reduces by default for a token it cannot shift takes its reductions
// first, as the engine does.
#include "lsp/expected_tokens.h"

#include <cstdint>

#include "parser/expected_tokens.h"
#include "parser/grammar.h"

namespace lsp {

std::vector<int> acceptable_terminals(const std::vector<Token>& tokens, size_t count) {
  std::vector<int16_t> states = {0};
  for (size_t i = 0; i < count && i < tokens.size(); ++i)
    if (!expected_tokens::advance(states, grammar::token_class(tokens[i].code))) return {};
  std::vector<int> found;
  for (int terminal = 0; terminal < grammar::kTerminalCount; ++terminal)
    if (expected_tokens::accepts(states, terminal)) found.push_back(terminal);
  return found;
}

}  // namespace lsp
