// What the debug adapter makes of its arguments and of a session's stops,
// where a protocol session cannot reach: every form of a launch's arguments,
// the variables references of deep stacks, and the output a step back must
// not send twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dap/views.h"

namespace {

using dap::json;

// Each row pairs a JSON text with what read_launch must make of it. A refused row leaves expected
// empty, and it is then not compared.
struct LaunchCase {
  const char* name;
  const char* arguments;
  std::vector<std::string> expected;  // the program's arguments
  bool refused;
};

// Numbers come out as text, so 5 and "5" both give 5, and 2.5 keeps its fraction. args may be left
// out, which gives an empty list, but program may not.
const LaunchCase kLaunches[] = {
    {"strings_and_numbers",
     R"({"program": "p.src", "args": ["5", 5, -3, 2.5]})",
     {"5", "5", "-3", "2.5"},
     false},
    {"no_args", R"({"program": "p.src"})", {}, false},
    {"boolean_argument", R"({"program": "p.src", "args": [true]})", {}, true},
    {"args_not_a_list", R"({"program": "p.src", "args": "5 6"})", {}, true},
    {"no_program", R"({"args": []})", {}, true},
    {"program_not_a_string", R"({"program": 7})", {}, true},
    {"stop_on_entry_not_boolean", R"({"program": "p.src", "stopOnEntry": "yes"})", {}, true},
    {"arguments_not_an_object", R"([1, 2])", {}, true},
};

class LaunchArguments : public testing::TestWithParam<LaunchCase> {};

// read_launch answers with the problem in words, and an empty answer means success. The arguments
// are compared only then, so a refused launch may leave anything in launch.
TEST_P(LaunchArguments, ReadAsTheProgramGetsThem) {
  const LaunchCase& c = GetParam();
  dap::Launch launch;
  const std::string problem = dap::read_launch(json::parse(c.arguments), launch);
  EXPECT_EQ(!problem.empty(), c.refused) << problem;
  if (!c.refused) {
    EXPECT_EQ(launch.arguments, c.expected);
  }
}

// gtest needs each name to be unique and rejects blanks in it, so a new row's name must keep to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dap, LaunchArguments, testing::ValuesIn(kLaunches),
                         [](const auto& info) { return std::string(info.param.name); });

// A reference packs a frame's index and a scope into one integer, and decoding must give both
// back. Index 99999 is the last frame of a stack 100000 deep, the depth named in the runtime error
// test below.
TEST(DapScopes, EveryFrameHasTwoReferencesThatLeadBackToIt) {
  for (size_t frame : {size_t{0}, size_t{1}, size_t{99999}})
    for (dap::Scope scope : {dap::Scope::parameters, dap::Scope::variables}) {
      const int64_t reference = dap::scope_reference(frame, scope);
      EXPECT_GT(reference, 0);  // 0 means "no children" to a client
      const auto found = dap::scope_of(reference);
      // The lines below dereference the optional, so the test has to leave here when it is empty.
      ASSERT_TRUE(found);
      EXPECT_EQ(found->frame, frame);
      EXPECT_EQ(found->scope, scope);
    }
  // Zero and negative numbers stand for no frame, and decoding gives an empty optional for them.
  EXPECT_FALSE(dap::scope_of(0));
  EXPECT_FALSE(dap::scope_of(-4));
}

TEST(DapBreakpoints, LinesAreReadInTheClientsCounting) {
  std::vector<int32_t> lines;
  // With bases of 0 the client's first line is 0, and it is stored as 1.
  ASSERT_TRUE(dap::read_breakpoint_lines(json::parse(R"({"breakpoints": [{"line": 0}]})"),
                                         dap::Bases{0, 0}, lines));
  EXPECT_EQ(lines, std::vector<int32_t>{1});
  // The default bases leave 4 and 9 as they are. The list still holds the 1 read before, so this
  // also checks that a call replaces the old lines and does not add to them.
  ASSERT_TRUE(dap::read_breakpoint_lines(json::parse(R"({"lines": [4, 9]})"), {}, lines));
  EXPECT_EQ(lines, (std::vector<int32_t>{4, 9}));
  EXPECT_FALSE(
      dap::read_breakpoint_lines(json::parse(R"({"breakpoints": [{"line": 0}]})"), {}, lines));
  EXPECT_FALSE(
      dap::read_breakpoint_lines(json::parse(R"({"breakpoints": [{"line": "3"}]})"), {}, lines));
}

vostrel::Stop stop_with(vostrel::StopReason reason, std::string output) {
  vostrel::Stop stop;
  stop.reason = reason;
  stop.output = std::move(output);
  return stop;
}

// Keeps only the event names, in order, so that one comparison catches an extra, missing or
// misplaced event.
std::vector<std::string> names(const std::vector<json>& events) {
  std::vector<std::string> found;
  for (const json& event : events) found.push_back(event["event"]);
  return found;
}

// The variable shown carries from call to call how much output was sent. The step back has only
// "1\n", less than that, and sends nothing. At the exit only "3\n" is new. Were shown lowered by
// the step back, "2\n" would go out twice.
TEST(DapStopEvents, OutputIsSentOnceThoughAStepBackPrintedLess) {
  size_t shown = 0;
  auto events = dap::stop_events(stop_with(vostrel::StopReason::step, "1\n2\n"), "p.src", shown);
  ASSERT_EQ(names(events), (std::vector<std::string>{"output", "stopped"}));
  EXPECT_EQ(events[0]["body"]["output"], "1\n2\n");
  EXPECT_EQ(events[0]["body"]["category"], "stdout");
  events = dap::stop_events(stop_with(vostrel::StopReason::step, "1\n"), "p.src", shown);
  EXPECT_EQ(names(events), std::vector<std::string>{"stopped"});
  events = dap::stop_events(stop_with(vostrel::StopReason::exited, "1\n2\n3\n"), "p.src", shown);
  ASSERT_EQ(names(events), (std::vector<std::string>{"output", "exited", "terminated"}));
  EXPECT_EQ(events[0]["body"]["output"], "3\n");
}

TEST(DapStopEvents, ARuntimeErrorIsAnExceptionWithItsLocatedReport) {
  vostrel::Stop stop = stop_with(vostrel::StopReason::runtime_error, "");
  // The 3 and 5 in the middle of the span are the line and column that the report below begins
  // with.
  stop.error = vostrel::RunReport{vostrel::Severity::runtime_error,
                                  "call depth exceeds 100000 calls",
                                  {10, 14, 3, 5, 3, 9},
                                  {}};
  size_t shown = 0;
  const auto events = dap::stop_events(stop, "p.src", shown);
  ASSERT_EQ(names(events), (std::vector<std::string>{"output", "stopped"}));
  EXPECT_EQ(events[0]["body"]["category"], "stderr");
  EXPECT_EQ(events[0]["body"]["output"],
            "p.src:3:5: runtime error: call depth exceeds 100000 calls\n");
  EXPECT_EQ(events[1]["body"]["reason"], "exception");
  EXPECT_EQ(events[1]["body"]["text"], "call depth exceeds 100000 calls");
  EXPECT_TRUE(dap::run_over(stop));
  EXPECT_FALSE(dap::run_over(stop_with(vostrel::StopReason::pause, "")));
}

// The second value is the smallest 32-bit integer and still prints as a number, so unset must be
// told by the empty optional and not by a reserved value.
TEST(DapVariables, AnUnsetVariableShowsNoNumber) {
  EXPECT_EQ(dap::value_text({"x", false, std::nullopt, false}), "unset");
  EXPECT_EQ(dap::value_text({"x", false, -2147483648, false}), "-2147483648");
}

}  // namespace
