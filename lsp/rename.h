// What a rename may do: spell one name otherwise and leave the program the
// translator reads as it was. A new name that another name of the same scope
// already has would make the two one, or hide a function from a call; one C
// reserves, or longer than the translator's tables hold, gives a program C
// or the translator refuses.
#pragma once

#include <string>
#include <string_view>

#include "lsp/analysis.h"

namespace lsp {

// Why the name at token `token` cannot be renamed at all; empty when it can.
std::string rename_refused_at(const Analysis& analysis, size_t token);

// Why `symbol` cannot be renamed to `new_name`; empty when it can.
std::string rename_refused(const Analysis& analysis, int symbol, std::string_view new_name);

}  // namespace lsp
