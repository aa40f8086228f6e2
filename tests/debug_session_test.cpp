// Debugging sessions through the library (vostrel/debug.h): a table of
// sessions, each a few motions on a small program and what the stop they
// reach must show; then every --run end-to-end case's program debugged to
// its end, which must print and report what the plain run does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vostrel/debug.h"

namespace {

namespace fs = std::filesystem;
using vostrel::DebugSession;
using vostrel::Frame;
using vostrel::Motion;
using vostrel::Stop;
using vostrel::StopReason;

// x = sq(n) calls a function defined before; line 14 holds no statement.
constexpr const char* kCalls =
    "main function = f;\n"  // 1
    "\n"
    "function sq ( input a )\n"  // 3
    "begin\n"
    "  var r;\n"
    "  r = a * a;\n"  // 6
    "  output r;\n"   // 7
    "end\n"
    "\n"
    "function f ( input n )\n"  // 10
    "begin\n"
    "  var x, y;\n"
    "  x = sq(n);\n"  // 13
    "\n"
    "  y = x + 1;\n"  // 15
    "  output y;\n"   // 16
    "end\n";

// The sessions count on these line numbers and on the sums: n = 4 gives 0 + 1 + 2 + 3 = 6, and n =
// 100 gives 4950.
constexpr const char* kLoop =
    "main function = count;\n"
    "function count ( input n )\n"
    "begin\n"
    "  var i, s;\n"
    "  i = 0;\n"  // 5
    "  s = 0;\n"
    "  while (i < n) do\n"  // 7
    "  begin\n"
    "    s = s + i;\n"  // 9
    "    i = i + 1;\n"
    "  end;\n"
    "  output s;\n"  // 12
    "end\n";

// Never ends: nothing but a pause or a limit stops it.
constexpr const char* kSpin =
    "main function = spin;\n"
    "function spin ( input n )\n"
    "begin\n"
    "  var x;\n"
    "  x = 0;\n"
    "  while (x < 1) do\n"  // 6
    "  begin\n"
    "    x = x * 1;\n"  // 8
    "  end;\n"
    "  output x;\n"
    "end\n";

constexpr const char* kOverflow =
    "main function = f;\n"
    "function f ( input a, b )\n"
    "begin\n"
    "  var x;\n"
    "  x = 1 + a + b;\n"  // 5
    "  output x;\n"
    "end\n";

// The pointer leads into the frame and is good only as long as the frame is. An unknown name gives
// null, which the sessions do not check for, so they must ask for names the frame has.
const vostrel::Variable* variable(const Frame& frame, const std::string& name) {
  for (const vostrel::Variable& v : frame.variables)
    if (v.name == name) return &v;
  return nullptr;
}

// The innermost frame is at the front. An empty stack gives 0, which is no source line, so a
// comparison fails without touching a missing frame.
int64_t line_of(const Stop& stop) {
  return stop.stack.empty() ? 0 : stop.stack.front().statement.line;
}

struct Session {
  std::string name;
  const char* source;
  std::vector<std::string> arguments;
  std::function<void(DebugSession&)> check;
};

// Stops are handed out by reference, and each check reads a stop before it asks for the next
// motion. Keep to that order in new rows.
const Session kSessions[] = {
    {"the entry shows the main function, its parameter set and its variables unset",
     kCalls,
     {"5"},
     [](DebugSession& s) {
       const Stop& stop = s.current();
       EXPECT_EQ(stop.reason, StopReason::entry);
       // A failed ASSERT returns from the lambda, so the index below is not used on an empty
       // stack.
       ASSERT_EQ(stop.stack.size(), 1u);
       const Frame& f = stop.stack[0];
       EXPECT_EQ(f.function, "f");
       EXPECT_EQ(f.statement.line, 13);
       EXPECT_EQ(f.call_site.line, 1);  // the header's main name: the wrapper calls it
       ASSERT_EQ(f.variables.size(), 3u);
       EXPECT_TRUE(f.variables[0].parameter);
       EXPECT_EQ(f.variables[0].value, 5);
       EXPECT_FALSE(variable(f, "x")->value.has_value());
       EXPECT_FALSE(variable(f, "y")->value.has_value());
       EXPECT_EQ(stop.history, 0u);
       EXPECT_EQ(stop.output, "");
     }},
    {"a breakpoint is hit, and one on a line without a statement moves to the next",
     kCalls,
     {"5"},
     [](DebugSession& s) {
       // A line without a statement moves down to the next one: 14 to 15, and 9 past the header of
       // f to 13. Nothing follows 100, so it gives 0. The answers keep the order of the request.
       EXPECT_EQ(s.set_breakpoints({14, 9, 100}), (std::vector<int32_t>{15, 13, 0}));
       EXPECT_EQ(s.set_breakpoints({14}), (std::vector<int32_t>{15}));
       const Stop& stop = s.resume(Motion::continue_);
       EXPECT_EQ(stop.reason, StopReason::breakpoint);
       EXPECT_EQ(line_of(stop), 15);
       EXPECT_EQ(variable(stop.stack[0], "x")->value, 25);
       EXPECT_EQ(s.resume(Motion::continue_).reason, StopReason::exited);
     }},
    {"step over a call: the next statement of the frame, the call's result set",
     kCalls,
     {"5"},
     [](DebugSession& s) {
       const Stop& stop = s.resume(Motion::step_over);
       EXPECT_EQ(stop.reason, StopReason::step);
       ASSERT_EQ(stop.stack.size(), 1u);
       EXPECT_EQ(line_of(stop), 15);
       const vostrel::Variable* x = variable(stop.stack[0], "x");
       EXPECT_EQ(x->value, 25);
       // x was unset at the stop before and has a value now, so it counts as changed. n still
       // holds its 5 and does not.
       EXPECT_TRUE(x->changed);
       EXPECT_FALSE(variable(stop.stack[0], "y")->value.has_value());
       EXPECT_FALSE(variable(stop.stack[0], "n")->changed);
     }},
    {"step into the call and out of it",
     kCalls,
     {"5"},
     [](DebugSession& s) {
       const Stop& in = s.resume(Motion::step_in);
       ASSERT_EQ(in.stack.size(), 2u);
       EXPECT_EQ(in.stack[0].function, "sq");
       EXPECT_EQ(in.stack[0].statement.line, 6);
       EXPECT_EQ(in.stack[0].call_site.line, 13);
       EXPECT_EQ(variable(in.stack[0], "a")->value, 5);
       EXPECT_FALSE(variable(in.stack[0], "r")->value.has_value());
       EXPECT_EQ(in.stack[1].function, "f");
       EXPECT_EQ(in.stack[1].statement.line, 13);  // the call it waits on
       EXPECT_EQ(s.resume(Motion::step_in).stack[0].statement.line, 7);
       // Stepping out runs the rest of sq and stops at the caller's next statement, 15, not on the
       // call itself.
       const Stop& out = s.resume(Motion::step_out);
       ASSERT_EQ(out.stack.size(), 1u);
       EXPECT_EQ(line_of(out), 15);
     }},
    {"step back walks the stops before, into a call that returned",
     kCalls,
     {"5"},
     [](DebugSession& s) {
       s.resume(Motion::step_over);
       const Stop& output = s.resume(Motion::step_over);
       EXPECT_EQ(line_of(output), 16);
       // All steps so far can be taken back, including those inside sq that the first step over
       // ran through.
       EXPECT_EQ(output.history, output.steps);
       const Stop& back = s.resume(Motion::step_back);
       EXPECT_EQ(line_of(back), 15);
       EXPECT_FALSE(variable(back.stack[0], "y")->value.has_value());
       const Stop& inside = s.resume(Motion::step_back);
       ASSERT_EQ(inside.stack.size(), 2u);
       EXPECT_EQ(inside.stack[0].function, "sq");
       EXPECT_EQ(line_of(inside), 7);
       EXPECT_EQ(variable(inside.stack[0], "r")->value, 25);
       // Forward again from there: the same run.
       EXPECT_EQ(line_of(s.resume(Motion::step_over)), 15);
       EXPECT_EQ(s.resume(Motion::continue_).output, "26\n");
       // From the end, back to the return of main.
       EXPECT_EQ(line_of(s.resume(Motion::step_back)), 16);
     }},
    {"run to a line, reverse continue to the last breakpoint",
     kLoop,
     {"4"},
     [](DebugSession& s) {
       const Stop& at = s.run_to(10);
       EXPECT_EQ(line_of(at), 10);
       // A statement inside a loop names that loop by the line of its while.
       ASSERT_TRUE(at.stack[0].loop.has_value());
       EXPECT_EQ(at.stack[0].loop->line, 7);
       s.set_breakpoints({9});
       EXPECT_EQ(variable(s.resume(Motion::continue_).stack[0], "i")->value, 1);
       EXPECT_EQ(variable(s.resume(Motion::continue_).stack[0], "i")->value, 2);
       // The search starts before the present stop, so it finds the hit with i = 1 and not the one
       // it stands on.
       const Stop& back = s.resume(Motion::reverse_continue);
       EXPECT_EQ(back.reason, StopReason::breakpoint);
       EXPECT_EQ(variable(back.stack[0], "i")->value, 1);
       s.set_breakpoints({});
       EXPECT_EQ(s.resume(Motion::reverse_continue).reason, StopReason::entry);
       EXPECT_EQ(s.resume(Motion::continue_).output, "6\n");
     }},
    {"a runtime error is a stop with --run's words and place, the stack kept",
     kOverflow,
     {"2147483646", "1"},
     [](DebugSession& s) {
       const Stop& stop = s.resume(Motion::continue_);
       EXPECT_EQ(stop.reason, StopReason::runtime_error);
       ASSERT_TRUE(stop.error.has_value());
       // The plain run of the same source and arguments supplies the expected message and offset,
       // so no wording has to be copied here.
       vostrel::Options options;
       options.run = true;
       options.arguments = {"2147483646", "1"};
       const vostrel::Result run = vostrel::translate(kOverflow, options, "prog.src");
       ASSERT_TRUE(run.run_report.has_value());
       EXPECT_EQ(stop.error->message, run.run_report->message);
       EXPECT_EQ(stop.error->span.offset, run.run_report->span.offset);
       ASSERT_EQ(stop.stack.size(), 1u);
       EXPECT_EQ(line_of(stop), 5);
       EXPECT_EQ(s.resume(Motion::step_in).reason, StopReason::runtime_error);  // over
       EXPECT_EQ(line_of(s.resume(Motion::step_back)), 5);
     }},
    {"pause from another thread stops an endless loop",
     kSpin,
     {"1"},
     [](DebugSession& s) {
       // Whether the pause comes before the run or during it, the run
       // stops at the next statement.
       std::thread pauser([&s] { s.pause(); });
       const Stop& stop = s.resume(Motion::continue_);
       // The thread must be joined before the ASSERT below: leaving the lambda with a joinable
       // thread would end the whole test program through std::terminate.
       pauser.join();
       EXPECT_EQ(stop.reason, StopReason::pause);
       ASSERT_EQ(stop.stack.size(), 1u);
       // Where the pause lands depends on the timing of the two threads, so only the range from
       // the first assignment to the loop's body can be checked.
       EXPECT_GE(line_of(stop), 5);
       EXPECT_LE(line_of(stop), 8);
       // Unlike a pause, stop ends the session and leaves no stack to look at.
       EXPECT_EQ(s.stop().reason, StopReason::stopped);
       EXPECT_TRUE(s.current().stack.empty());
     }},
    {"the step limit ends the run where it was, as --max-steps words it",
     kSpin,
     {"1"},
     [](DebugSession& s) {
       s.set_step_limit(1000);
       const Stop& stop = s.resume(Motion::continue_);
       EXPECT_EQ(stop.reason, StopReason::step_limit);
       // The run ends at exactly the limit. The 6:3 in the message is the line and column of the
       // while in kSpin.
       EXPECT_EQ(stop.steps, 1000u);
       ASSERT_TRUE(stop.error.has_value());
       EXPECT_EQ(stop.error->message,
                 "the program ran 1000 steps without finishing; it was in the loop at 6:3");
       EXPECT_FALSE(stop.stack.empty());
     }},
    {"a budget runs the motion in slices that go on to its end",
     kLoop,
     {"100"},
     [](DebugSession& s) {
       // The budget counts the steps of one call, not of the whole run: two calls of 10 bring the
       // total to 20. The caller goes on by asking for the same motion again.
       EXPECT_EQ(s.resume(Motion::continue_, 10).reason, StopReason::budget);
       EXPECT_EQ(s.current().steps, 10u);
       EXPECT_EQ(s.resume(Motion::continue_, 10).steps, 20u);
       // Starts at 2 for the calls above. The call that reaches the exit is not counted, which
       // fits the division rounding down: a run of 57 steps would make 5 full slices.
       uint64_t slices = 2;
       while (s.resume(Motion::continue_, 10).reason == StopReason::budget) ++slices;
       EXPECT_EQ(s.current().reason, StopReason::exited);
       EXPECT_EQ(s.current().output, "4950\n");
       EXPECT_EQ(slices, s.current().steps / 10);
     }},
    {"each stop names the line of output.c its statement became",
     kLoop,
     {"2"},
     [](DebugSession& s) {
       // Begins with one empty line, since each newline opens the next one and other characters go
       // to the last.
       std::vector<std::string> lines(1);
       for (char c : s.translation().program) c == '\n' ? lines.emplace_back() : lines.back() += c;
       auto text = [&](const Stop& stop) {
         // Output lines count from 1. A number out of range, a negative one included once it is
         // cast to size_t, gives an empty text, in which no search below succeeds.
         const auto at = static_cast<size_t>(stop.stack.front().output_line);
         return at >= 1 && at <= lines.size() ? lines[at - 1] : "";
       };
       EXPECT_NE(text(s.current()).find("i = 0"), std::string::npos) << text(s.current());
       EXPECT_NE(text(s.run_to(7)).find("while"), std::string::npos) << text(s.current());
       EXPECT_NE(text(s.run_to(10)).find("i = i + 1"), std::string::npos) << text(s.current());
       EXPECT_NE(text(s.run_to(12)).find("return s"), std::string::npos) << text(s.current());
     }},
    {"a program that cannot run says why, and does not move",
     "main function = f;\nfunction f ( input a )\nbegin\n  x = ;\nend\n",
     {"1"},
     [](DebugSession& s) {
       // The assignment in this source has no expression, so it cannot be translated. The session
       // is still made, and it carries the reason in its translation.
       EXPECT_FALSE(s.runnable());
       ASSERT_TRUE(s.translation().run_report.has_value());
       // Searching backwards from position 0 can match only at the start, so this tests for a
       // prefix.
       EXPECT_EQ(s.translation().run_report->message.rfind("program not run", 0), 0u);
       EXPECT_TRUE(s.resume(Motion::continue_).stack.empty());
     }},
};

class Sessions : public testing::TestWithParam<Session> {};

// Each row gets a session of its own, so breakpoints, limits and history do not pass from one row
// to the next.
TEST_P(Sessions, Behave) {
  const Session& session = GetParam();
  DebugSession s(session.source, {}, "prog.src", session.arguments);
  session.check(s);
}

INSTANTIATE_TEST_SUITE_P(Debug, Sessions, testing::ValuesIn(kSessions),
                         [](const testing::TestParamInfo<Session>& info) {
                           // The rows are named by sentences, but gtest takes no blanks or
                           // punctuation, so these become underscores. Two names that differ only
                           // there would clash. The cast is needed because isalnum is undefined
                           // for a negative char.
                           std::string name;
                           for (char c : info.param.name)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Binary mode keeps line ends as they are, so offsets in reports fit the file's bytes. A file that
// does not open reads as empty.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every --run case whose program comes on standard input, debugged to its
// end with continue: what it printed, its status and its report are the
// plain run's.
TEST(DebugSession, RunsTheRunCasesAsThePlainRunDoes) {
  int compared = 0;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(VOSTREL_SOURCE_DIR) / "tests" / "golden")) {
    if (!entry.path().filename().string().starts_with("run_")) continue;
    std::ifstream args(entry.path() / "args");
    vostrel::Options options;
    std::vector<std::string> arguments;
    bool source_read = false, usable = true;
    // The args file holds one word a line. Words up to "-" are the translator's options, and those
    // after it are the program's arguments, even when they look like options.
    for (std::string word; std::getline(args, word);) {
      if (source_read)
        arguments.push_back(word);
      else if (word == "-")
        source_read = true;
      else if (word == "--standard-c")
        options.standard_c = true;
      else if (word == "--strict")
        options.strict = true;
      else if (word != "--run" && word != "-q")
        usable = false;
    }
    // A case with an option not handled above is skipped, since the session would not run under
    // the same options.
    if (!usable || !source_read) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string source = read_file(entry.path() / "stdin");
    DebugSession session(source, options, "<stdin>", arguments);
    // The session took the arguments by themselves, while the plain run reads them from the
    // options, so these are filled in only now.
    options.run = true;
    options.arguments = arguments;
    const vostrel::Result plain = vostrel::translate(source, options, "<stdin>");
    ++compared;
    // A program that cannot run must be refused in the same words both ways, and there is then
    // nothing to step through.
    if (!session.runnable()) {
      ASSERT_TRUE(plain.run_report.has_value());
      ASSERT_TRUE(session.translation().run_report.has_value());
      EXPECT_EQ(session.translation().run_report->message, plain.run_report->message);
      continue;
    }
    const Stop* stop = &session.current();
    // The first stop is the entry, so at least one continue is needed. Only an exit or a runtime
    // error ends the loop.
    while (stop->reason != StopReason::exited && stop->reason != StopReason::runtime_error)
      stop = &session.resume(Motion::continue_);
    if (stop->reason == StopReason::exited) {
      EXPECT_FALSE(plain.run_report.has_value());
      // Other text may stand before the program's output in comments, so only its end is compared:
      // with 20 characters there and 6 printed, those from 14 on. Were comments the shorter, the
      // subtraction would wrap and substr would throw, failing the test.
      EXPECT_EQ(plain.comments.substr(plain.comments.size() - stop->output.size()), stop->output);
      EXPECT_EQ(plain.status, stop->status);
    } else {
      ASSERT_TRUE(plain.run_report.has_value());
      ASSERT_TRUE(stop->error.has_value());
      EXPECT_EQ(stop->error->message, plain.run_report->message);
      EXPECT_EQ(stop->error->span.offset, plain.run_report->span.offset);
      EXPECT_EQ(stop->error->notes.size(), plain.run_report->notes.size());
    }
  }
  // Without this the test would pass if no case were found or all were skipped.
  EXPECT_GT(compared, 0);
}

}  // namespace
