// The long explanation of each diagnostic kind, for `vostrel --explain CODE`
// and whatever else shows one (the language server, the playground): what
// the diagnostic means, a source that gives it, the same source written
// right, and what the translator does about it. The examples are whole
// sources; the tests translate each, the wrong one to find its code, the
// right one to find no diagnostic at all.
#pragma once

#include <string>
#include <string_view>

#include "diagnostics/diagnostic.h"

namespace vostrel {

struct Explanation {
  DiagnosticKind kind;
  std::string_view meaning;
  // Empty where no short source shows it (a table's capacity, a failing
  // read): the meaning says what does.
  std::string_view wrong;
  std::string_view right;
  std::string_view repair;
};

const Explanation& explanation_of(DiagnosticKind kind);

// The kind whose code ("V0101", any case) or id ("syntax-error") is `name`;
// false when none is.
bool kind_named(std::string_view name, DiagnosticKind& kind);

// The text --explain prints: the code and id, then the four parts.
std::string explanation_text(DiagnosticKind kind);

}  // namespace vostrel
