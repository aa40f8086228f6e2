// The parser's own forward run over the tokens before the cursor; a state
// that reduces by default for a token it cannot shift takes its reductions
// first, as the engine does.
#include "lsp/expected_tokens.h"

#include <cstdint>

#include "parser/expected_tokens.h"
#include "parser/grammar.h"

namespace lsp {

Acceptable acceptable_after(const std::vector<Token>& tokens, size_t count) {
  std::vector<int16_t> states = {0};
  for (size_t i = 0; i < count && i < tokens.size(); ++i)
    if (!expected_tokens::advance(states, grammar::token_class(tokens[i].code))) return {};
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
