// Reads before any assignment, fed as the actions feed them: events in the
// order C evaluates them, each loop after its contents. Spans are made from
// the position of a word in a one-line script, so a loop's span is the span
// from its first word to its last.
#include "translate/read_before_set.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

SourceSpan at(int64_t from, int64_t to) {
  return {from, to, 1, static_cast<int32_t>(from + 1), 1, static_cast<int32_t>(to + 1)};
}

// "r NAME@K" reads NAME at offset K, "w NAME@K" assigns it, "loop A-B-C" is
// the loop from offset A to offset C whose body starts at B; findings as
// "NAME@K!" (certain) or "NAME@K?" (maybe).
std::string findings_of(const std::vector<std::string>& script) {
  ReadBeforeSet reads;
  for (const std::string& step : script) {
    std::istringstream in(step);
    std::string kind, what;
    in >> kind >> what;
    if (kind == "loop") {
      const size_t dash = what.find('-');
      const size_t last = what.rfind('-');
      const int64_t body = std::stoll(what.substr(dash + 1, last - dash - 1));
      reads.loop(at(std::stoll(what.substr(0, dash)), std::stoll(what.substr(last + 1))),
                 at(body, body + 5));
      continue;
    }
    const size_t sign = what.find('@');
    const int64_t offset = std::stoll(what.substr(sign + 1));
    const std::string name = what.substr(0, sign);
    if (kind == "r")
      reads.read(name, at(offset, offset + 1));
    else
      reads.assign(name, at(offset, offset + 1));
  }
  std::string text;
  for (const ReadBeforeSet::Finding& f : reads.findings())
    text += f.name + "@" + std::to_string(f.where.offset) + (f.certain ? "! " : "? ");
  return text;
}

struct FlowCase {
  const char* name;
  std::vector<std::string> script;
  std::string findings;
};

void PrintTo(const FlowCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadsBeforeSet : public testing::TestWithParam<FlowCase> {};

TEST_P(ReadsBeforeSet, AreFoundOnEveryPathThatMissesAnAssignment) {
  EXPECT_EQ(findings_of(GetParam().script), GetParam().findings);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Flows, ReadsBeforeSet,
    testing::Values(
        FlowCase{"AssignedFirst", {"w x@0", "r x@10"}, ""},
        // x = x + 1: the read comes before the assignment.
        FlowCase{"ReadInItsOwnAssignment", {"r x@4", "w x@0"}, "x@4! "},
        FlowCase{"EachNameOnce", {"r c@0", "r c@5", "r d@9"}, "c@0! d@9! "},
        // while (i < n) do begin s = t; t = 1; end: the first pass reads t
        // unassigned, a later one reads the assignment.
        FlowCase{"LaterInTheLoopBody", {"w i@0", "r i@10", "r t@30", "w s@26", "w t@35", "loop 4-20-50"},
                 "t@30? "},
        // The first test of a condition runs before anything in the body.
        FlowCase{"ConditionBeforeTheFirstPass", {"r i@10", "w i@30", "loop 4-20-50"}, "i@10! "},
        FlowCase{"AssignedBeforeTheReadInTheBody", {"w i@0", "r i@10", "w t@26", "r t@30", "loop 4-20-50"}, ""},
        // A loop may not run at all: after it, its assignments are not sure.
        FlowCase{"AfterTheLoop", {"w i@0", "r i@10", "w t@26", "loop 4-20-50", "r t@60"}, "t@60? "},
        FlowCase{"NeverAssignedAnywhere", {"r i@10", "loop 4-20-50", "r u@60"}, "i@10! u@60! "},
        // The inner loop's assignment reaches the outer condition's second test.
        FlowCase{"NestedLoops", {"r k@10", "r j@25", "w k@40", "loop 20-35-60", "loop 4-18-80"},
                 "k@10! j@25! "},
        FlowCase{"AssignedBeforeTheLoop", {"w k@0", "r k@10", "w k@26", "loop 4-20-50", "r k@60"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ReadsBeforeSet, ClearForgetsTheFunctionBefore) {
  ReadBeforeSet reads;
  reads.read("x", at(0, 1));
  reads.loop(at(0, 5), at(2, 3));
  reads.clear();
  reads.assign("x", at(10, 11));
  reads.read("x", at(12, 13));
  EXPECT_TRUE(reads.findings().empty());
}

}  // namespace
