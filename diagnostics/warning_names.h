// The warnings that only the located reports give (the repairs have the
// comments' own messages): each has a name, printed after its message as
// "[-Wname]", by which `-W NAME` and `-W no-NAME` turn it on and off.
// `-W error` reports them as errors, "[-Werror=name]", and fails the run.
#pragma once

#include <cstdint>
#include <string_view>

// ORDER: kWarningNames. The names are the ones tools see as the kinds of
// these reports.
enum class Warning : uint8_t {
  c_keyword,
  c_wrapper_name,
  c_library_function,
  parameter_declared_twice,
  variable_declared_twice,
  comment_in_isolated_expression,
  doubled_assignment_undeclared,
  main_never_defined,
  uninitialized,
  maybe_uninitialized,
  end_byte,
  count
};

inline constexpr std::string_view kWarningNames[] = {
    "c-keyword",
    "c-wrapper-name",
    "c-library-function",
    "parameter-declared-twice",
    "variable-declared-twice",
    "comment-in-isolated-expression",
    "doubled-assignment-undeclared",
    "main-never-defined",
    "uninitialized",
    "maybe-uninitialized",
    "end-byte",
};
static_assert(std::size(kWarningNames) == static_cast<size_t>(Warning::count));

inline std::string_view warning_name(Warning warning) {
  return kWarningNames[static_cast<size_t>(warning)];
}

// What the command line asked of the warnings; all on by default.
struct WarningPolicy {
  uint32_t disabled = 0;
  bool as_errors = false;  // -W error
  bool strict = false;     // --strict: repairs are errors

  bool enabled(Warning warning) const {
    return (disabled & (1u << static_cast<unsigned>(warning))) == 0;
  }
  // Applies one -W argument: NAME, no-NAME, error or no-error. False when
  // it names no warning.
  bool apply(std::string_view argument);
};
