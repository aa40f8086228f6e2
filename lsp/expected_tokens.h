// What the grammar can accept next: the parse tables run over the tokens
// before the cursor, then each terminal is tried from the state reached.
#pragma once

#include <cstddef>
#include <vector>

#include "lsp/analysis.h"

namespace lsp {

struct Acceptable {
  std::vector<int> terminals;  // the terminals (grammar symbols) the parser would shift
  bool call = false;           // a name there may be a call's: a '(' may follow it
};

// What the parser would take after the first `count` tokens, reading past
// a mistake among them as the recovering parse does.
Acceptable acceptable_after(const std::vector<Token>& tokens, size_t count);

}  // namespace lsp
