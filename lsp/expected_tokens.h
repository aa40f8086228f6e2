// What the grammar can accept next: the parse tables run over the tokens
// before the cursor, then each terminal is tried from the state reached.
#pragma once

#include <cstddef>
#include <vector>

#include "lsp/analysis.h"

namespace lsp {

// The terminals (grammar symbols) the parser would shift after the first
// `count` tokens; empty when those tokens already break the grammar.
std::vector<int> acceptable_terminals(const std::vector<Token>& tokens, size_t count);

}  // namespace lsp
