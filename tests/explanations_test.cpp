// The explanations --explain prints: every kind's wrong example gives that
// kind (its code shown in the located report), and its right example
// translates with no diagnostic at all, the located-only warnings included.
#include "diagnostics/explanations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vostrel/vostrel.h"

namespace {

using vostrel::DiagnosticKind;
using vostrel::kDiagnosticKinds;

// Translates the source under the name example.src and returns the kinds in report order, repeats
// kept, so an empty result means no diagnostic at all.
std::vector<DiagnosticKind> kinds_given(std::string_view source) {
  vostrel::Options options;
  // Without locations the located-only warnings would be missing, and a right example that gives
  // one would still pass.
  options.locations = true;
  const vostrel::Result r = vostrel::translate(std::string(source), options, "example.src");
  std::vector<DiagnosticKind> kinds;
  for (const vostrel::Diagnostic& d : r.diagnostics) kinds.push_back(d.kind);
  return kinds;
}

TEST(Explanations, WrongExampleGivesItsCodeAndRightOneNothing) {
  for (const vostrel::DiagnosticKindRow& row : kDiagnosticKinds) {
    const vostrel::Explanation& e = vostrel::explanation_of(row.kind);
    EXPECT_FALSE(e.meaning.empty()) << row.code;
    EXPECT_FALSE(e.repair.empty()) << row.code;
    // Kinds without examples are skipped here; the next test pins which kinds those may be.
    if (e.wrong.empty()) continue;
    const std::vector<DiagnosticKind> wrong = kinds_given(e.wrong);
    // Looks for the kind among those given instead of comparing the whole list, because one
    // mistake can give several: an undeclared name may also be reported as uninitialized.
    EXPECT_NE(std::find(wrong.begin(), wrong.end(), row.kind), wrong.end())
        << row.code << " " << row.id << ": the wrong example does not give it";
    EXPECT_EQ(kinds_given(e.right).size(), 0u)
        << row.code << " " << row.id << ": the right example gives a diagnostic";
  }
}

// Only the kinds no short source can show go without examples.
TEST(Explanations, EveryKindAShortSourceShowsHasExamples) {
  for (const vostrel::DiagnosticKindRow& row : kDiagnosticKinds) {
    // Compared for equality, so the test fails when a listed kind gains a wrong example as well as
    // when another kind loses its own.
    const bool without = row.fatal || row.kind == DiagnosticKind::stack_overflow ||
                         row.kind == DiagnosticKind::too_many_parameters ||
                         row.kind == DiagnosticKind::too_many_variables ||
                         row.kind == DiagnosticKind::too_many_statements;
    EXPECT_EQ(vostrel::explanation_of(row.kind).wrong.empty(), without) << row.code;
  }
}

TEST(Explanations, AreFoundByCodeInAnyCaseAndById) {
  DiagnosticKind kind{};
  ASSERT_TRUE(vostrel::kind_named("V0101", kind));
  EXPECT_EQ(kind, DiagnosticKind::syntax_error);
  ASSERT_TRUE(vostrel::kind_named("v0409", kind));
  EXPECT_EQ(kind, DiagnosticKind::uninitialized);
  ASSERT_TRUE(vostrel::kind_named("maybe-uninitialized", kind));
  EXPECT_EQ(kind, DiagnosticKind::maybe_uninitialized);
  // V9999 has the form of a code but names no kind; V010 is only the beginning of V0101, so a
  // prefix must not match.
  EXPECT_FALSE(vostrel::kind_named("V9999", kind));
  EXPECT_FALSE(vostrel::kind_named("V010", kind));
}

}  // namespace
