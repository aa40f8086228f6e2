// The oracle of the robustness checks (robust_outcome.h) on hand-made
// outcomes: it must accept what vostrel may do and name each broken promise.
#include "tests/robust_outcome.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support.h"

namespace {

using robust::Outcome;

// Has to pass check_complete_output as it stands: header at the first byte, wrapper head present,
// '}' as the last byte. The damaged outputs below are substrings of it, so a newline added at the
// end would break the accepted cases too.
const std::string kComplete =
    std::string(support::kOutputHeader) + support::wrapper_without_main("undefined");

// Sets output_written by hand, since no sentinel file exists here; err, signal and hung keep their
// defaults, so the oracle gets as far as its exit status checks.
Outcome normal(std::string out, std::string output_c = kComplete, int exit_status = 0) {
  Outcome o;
  o.exit_status = exit_status;
  o.out = std::move(out);
  o.output_written = true;
  o.output_c = std::move(output_c);
  return o;
}

// Leaves output_c empty even when output_written is true, because check_fatal_path looks only at
// the flag.
Outcome fatal(std::string err, bool output_written = false) {
  Outcome o;
  o.exit_status = 2;
  o.err = std::move(err);
  o.output_written = output_written;
  return o;
}

struct OracleCase {
  const char* name;
  Outcome outcome;
  const char* problem;  // a part of the first problem named; null when none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OracleCase; failures then show the case name instead of raw bytes.
void PrintTo(const OracleCase& c, std::ostream* os) {
  *os << c.name;
}

class Oracle : public testing::TestWithParam<OracleCase> {};

TEST_P(Oracle, NamesTheBrokenPromise) {
  const std::vector<std::string> problems = robust::violations(GetParam().outcome);
  if (GetParam().problem == nullptr) {
    // The streamed operand is evaluated only when the expectation fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
  } else {
    // ASSERT rather than EXPECT: it leaves the test before front() could be called on an empty
    // vector.
    ASSERT_FALSE(problems.empty());
    // Only the first problem counts, so the cases depend on the order in which violations runs its
    // checks: standard output before exit status, header before closing brace.
    EXPECT_NE(problems.front().find(GetParam().problem), std::string::npos) << problems.front();
  }
}

const std::string kParse = "/*parse error\n\t\t*/";
const std::string kIsolated = "/*Isolated expression\n\t\t*/";

INSTANTIATE_TEST_SUITE_P(
    Robust, Oracle,
    testing::Values(
        OracleCase{"silent_translation", normal(""), nullptr},
        OracleCase{"diagnostics_then_parse_error",
                   normal(kIsolated + kIsolated + kParse, kComplete, 1), nullptr},
        OracleCase{"parse_error_reported_as_success", normal(kParse), "exit status 0 after"},
        OracleCase{"repairs_reported_as_failure", normal(kIsolated, kComplete, 1),
                   "exit status 1 after"},
        OracleCase{"translation_limit",
                   fatal("translation limit exceeded: more than 100 functions\n"), nullptr},
        OracleCase{"read_failure_after_diagnostics",
                   [] {
                     // Status 2 does not excuse standard output: its diagnostics are still
                     // checked, and a well-formed one before the failure is allowed.
                     Outcome o = fatal("input in flex scanner failed\n");
                     o.out = kIsolated;
                     return o;
                   }(),
                   nullptr},
        OracleCase{"diagnostic_after_parse_error", normal(kParse + kIsolated), "after"},
        OracleCase{"unknown_diagnostic", normal("/*Something else\n\t\t*/"), "unknown"},
        OracleCase{"newline_after_diagnostic", normal(kParse + "\n"), "not a sequence"},
        OracleCase{"unclosed_diagnostic", normal("/*parse error\n\t\t"), "not a sequence"},
        OracleCase{"output_cut_short", normal("", kComplete.substr(0, kComplete.size() - 1)),
                   "brace"},
        OracleCase{"output_without_header", normal("", kComplete.substr(1)), "header"},
        OracleCase{"output_not_written",
                   [] {
                     Outcome o = normal("");
                     o.output_written = false;
                     return o;
                   }(),
                   "not written"},
        OracleCase{"fatal_but_output_written",
                   fatal("translation limit exceeded: text longer than 999 bytes\n", true),
                   "was written"},
        OracleCase{"fatal_without_message", fatal(""), "standard error"},
        OracleCase{"fatal_with_bare_limit_prefix", fatal("translation limit exceeded: \n"),
                   "standard error"},
        OracleCase{"fatal_with_two_lines", fatal("input in flex scanner failed\nagain\n"),
                   "standard error"},
        OracleCase{"exit_status_1",
                   [] {
                     // With no diagnostics parse_stopped_early is false, which contradicts status
                     // 1.
                     Outcome o = normal("");
                     o.exit_status = 1;
                     return o;
                   }(),
                   "exit status 1"},
        OracleCase{"killed",
                   [] {
                     // exit_status stays -1, yet the signal is what gets reported, because
                     // violations returns before looking at the status.
                     Outcome o;
                     o.signal = 11;
                     return o;
                   }(),
                   "signal 11"},
        OracleCase{"hung",
                   [] {
                     Outcome o;
                     o.hung = true;
                     return o;
                   }(),
                   "deadline"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
