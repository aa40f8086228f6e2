/*
 * Strips an optional "no-" from a -W argument, then matches "error" or a table name, whose index
 * is its bit in `disabled`.
 */
#include "diagnostics/warning_names.h"

bool WarningPolicy::apply(std::string_view argument) {
  const bool off = argument.starts_with("no-");
  if (off) argument.remove_prefix(3);
  if (argument == "error") {
    as_errors = !off;
    return true;
  }
  for (size_t k = 0; k < std::size(kWarningNames); ++k) {
    if (kWarningNames[k] != argument) continue;
    const uint32_t bit = 1u << k;
    disabled = off ? disabled | bit : disabled & ~bit;
    return true;
  }
  return false;
}
