// The located diagnostics as a user reads them, on the real program: for
// each message of the comments and each warning that only the located
// channel gives, a small source and the exact text on standard error
// (position, quoted line, caret, note), and the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "scanner/input_buffer.h"
#include "tests/robust_outcome.h"

namespace {

using robust::Invocation;
using robust::Outcome;

// VOSTREL_PROGRAM has to be supplied by the build as a string holding the path of the program
// under test. It may be relative, so a test that hands it to a child itself makes it absolute
// first.
std::string vostrel() {
  return VOSTREL_PROGRAM;
}

const std::string kHeader = "main function = f;\n";

// A definition whose statements start on its fifth line.
std::string function(const std::string& body, const std::string& name = "f",
                     const std::string& params = "a", const std::string& vars = "x") {
  return "function " + name + " ( input " + params + " )\nbegin\n  var " + vars + ";\n" + body +
         "  output x;\nend\n";
}

// Works on its own copy of the text. Every "\n" gets a "\r", even one that already has it, so the
// input should use plain LF ends.
std::string crlf(std::string text) {
  // The insertion moves the found newline one place on, so the search resumes two places later. In
  // "a\nb" the newline is at 1; the text becomes "a\r\nb" and the search goes on at 3. A step of
  // one would find the same newline again and never end.
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
    text.insert(at, 1, '\r');
  return text;
}

// A count of zero or less gives an empty string. The cases use it to step just over a limit, as
// with 101 statements where the list keeps 100.
std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The fourth line crosses the end of the first read just after "x = y;",
// so y is reported before the rest of its line is read.
std::string line_across_a_read() {
  const std::string head = kHeader + "function f ( input a )\nbegin var x;";
  const std::string before = "x = y;";
  return head +
         std::string(static_cast<size_t>(kMaxReadSize) - before.size() - 1 - head.size(), ' ') +
         "\n" + before + " x = x + 1; output x; end\n";
}

// One row of the table below. The source is a std::string rather than a C string because a case
// may hold a NUL byte, which would otherwise cut it short.
struct LocatedCase {
  // Also becomes the suffix of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores only.
  const char* name;
  std::string source;
  // The whole of standard error, not an extract: an extra warning fails the case just as a missing
  // one does.
  std::string err;
  // Stays 0 for sources that are only repaired. The parse and stack errors in the table set 1, and
  // the exceeded translation limits set 2.
  int status = 0;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const LocatedCase& c, std::ostream* os) {
  *os << c.name;
}

// The file name is not added here: callers put "input.src" among the arguments, and the reports
// then begin with that name. What is not set keeps the defaults of Invocation.
Outcome run_located(const std::string& source, std::vector<std::string> arguments) {
  Invocation how;
  how.source = source;
  how.arguments = std::move(arguments);
  return robust::run_vostrel(vostrel(), how);
}

// The table's tests are registered under "Messages/Located", so the plain TEST(Located, ...) cases
// further down form a separate suite and do not clash with this fixture.
class Located : public testing::TestWithParam<LocatedCase> {};

// The fixtures read variables nothing assigned; those warnings have cases
// of their own.
const std::vector<std::string> kNoUninitialized = {"-W", "no-uninitialized", "-W",
                                                   "no-maybe-uninitialized"};

// Takes the arguments by value, so the caller's list and the shared constant stay as they were.
std::vector<std::string> with(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  // The extra options go in front, which keeps a file name at the end of the command line. Their
  // own order is kept too, as each "-W" must be followed directly by its value.
  arguments.insert(arguments.begin(), more.begin(), more.end());
  return arguments;
}

TEST_P(Located, ReportsWhereAndWhatWasRepaired) {
  const Outcome got =
      run_located(GetParam().source, with({"--locations=always", "input.src"}, kNoUninitialized));
  EXPECT_EQ(got.err, GetParam().err);
  EXPECT_EQ(got.exit_status, GetParam().status);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Messages, Located,
    testing::Values(
    LocatedCase{"UndeclaredInExpression", kHeader + function("  x = a + y;\n"),
     "input.src:5:11: warning: Undeclared ID used in expression: 'y' [V0302]\n"
     "  x = a + y;\n"
     "          ^\n"
     "input.src:5:11: note: 'y' declared as a variable of 'f'\n"},
    LocatedCase{"UndeclaredInAssignment", kHeader + function("  y = a;\n"),
     "input.src:5:3: warning: Undeclared ID used in assignment: 'y' [V0301]\n"
     "  y = a;\n"
     "  ^\n"
     "input.src:5:3: note: 'y' declared as a variable of 'f'\n"},
    LocatedCase{"UndeclaredInCall", kHeader + function("  x = a;\n", "g") + function("  x = g(b);\n"),
     "input.src:11:9: warning: Undeclared ID used in function call: 'b' [V0303]\n"
     "  x = g(b);\n"
     "        ^\n"
     "input.src:11:9: note: 'b' declared as a variable of 'f'\n"},
    LocatedCase{"UndeclaredFunction", kHeader + function("  x = g(a, 1);\n"),
     "input.src:5:7: warning: Undeclared function in function call: 'g' [V0304]\n"
     "  x = g(a, 1);\n"
     "      ^\n"
     "input.src:5:7: note: call replaced by 0\n"},
    LocatedCase{"CallWithOtherArity", kHeader + function("  x = a;\n", "g") + function("  x = g(a, 1);\n"),
     "input.src:11:7: warning: Undeclared function in function call: 'g' [V0304]\n"
     "  x = g(a, 1);\n"
     "      ^\n"
     "input.src:11:7: note: call replaced by 0\n"
     "input.src:11:7: note: 'g' takes 1 parameter (defined at 2:10); this call passes 2\n"},
    LocatedCase{"IsolatedExpression", kHeader + function("  a * (a + 1);\n"),
     "input.src:5:3: warning: Isolated expression [V0311]\n"
     "  a * (a + 1);\n"
     "  ^~~~~~~~~~~\n"
     "input.src:5:3: note: expression commented out\n"},
    LocatedCase{"IsolatedExpressionHoldingARepair", kHeader + function("  a + y;\n"),
     "input.src:5:7: warning: Undeclared ID used in expression: 'y' [V0302]\n"
     "  a + y;\n"
     "      ^\n"
     "input.src:5:7: note: 'y' declared as a variable of 'f'\n"
     "input.src:5:3: warning: Isolated expression [V0311]\n"
     "  a + y;\n"
     "  ^~~~~\n"
     "input.src:5:3: note: expression commented out\n"
     "input.src:5:3: warning: isolated expression holds a repair comment [-Wcomment-in-isolated-expression] [V0406]\n"
     "  a + y;\n"
     "  ^~~~~\n"
     "input.src:5:3: note: the comment around it ends early and C will reject the rest\n"},
    LocatedCase{"DoubledEquals", kHeader + function("  x == a;\n"),
     "input.src:5:3: warning: Invalid assignment: 'x' [V0312]\n"
     "  x == a;\n"
     "  ^\n"
     "input.src:5:3: note: '==' read as '='\n"},
    LocatedCase{"DoubledEqualsOnAnUndeclaredName", kHeader + function("  y == a;\n"),
     "input.src:5:3: warning: Invalid assignment: 'y' [V0312]\n"
     "  y == a;\n"
     "  ^\n"
     "input.src:5:3: note: '==' read as '='\n"
     "input.src:5:3: warning: 'y' assigned with '==' stays undeclared [-Wdoubled-assignment-undeclared] [V0407]\n"
     "  y == a;\n"
     "  ^\n"
     "input.src:5:3: note: C will reject the undeclared name\n"},
    LocatedCase{"OutputNotDeclared", kHeader + "function f ( input a )\nbegin\n  var x;\n  x = a;\n  output z;\nend\n",
     "input.src:6:10: warning: Output not declared: 'z' [V0306]\n"
     "  output z;\n"
     "         ^\n"
     "input.src:6:10: note: output replaced by 0\n"},
    LocatedCase{"VariableIsAParameter", kHeader + function("  x = a;\n", "f", "a", "x, a"),
     "input.src:4:10: warning: Var already defined in parameter: 'a' [V0307]\n"
     "  var x, a;\n"
     "         ^\n"
     "input.src:4:10: note: variable not declared: 'a' is a parameter of 'f'\n"},
    LocatedCase{"FunctionDefinedTwice", kHeader + function("  x = a;\n") + function("  x = b;\n", "f", "b"),
     "input.src:8:10: warning: Cannot declare function, function name already used. 'f' [V0305]\n"
     "function f ( input b )\n"
     "         ^\n"
     "input.src:8:10: note: the rest of this definition is merged into 'f', the function defined before it\n"
     "input.src:10:7: warning: variable 'x' declared twice in 'f' [-Wvariable-declared-twice] [V0405]\n"
     "  var x;\n"
     "      ^\n"
     "input.src:10:7: note: C will reject the second declaration\n"},
    LocatedCase{"DeclaredTwice", kHeader + function("  x = a;\n", "f", "a, a", "x, x"),
     "input.src:2:20: warning: parameter 'a' declared twice in 'f' [-Wparameter-declared-twice] [V0404]\n"
     "function f ( input a, a )\n"
     "                   ^\n"
     "input.src:2:20: note: C will reject the second declaration\n"
     "input.src:4:7: warning: variable 'x' declared twice in 'f' [-Wvariable-declared-twice] [V0405]\n"
     "  var x, x;\n"
     "      ^\n"
     "input.src:4:7: note: C will reject the second declaration\n"},
    LocatedCase{"CNames", "main function = abs;\n" + function("  x = int;\n", "abs", "int", "x, argc"),
     "input.src:2:10: warning: 'abs' is a C library function [-Wc-library-function] [V0403]\n"
     "function abs ( input int )\n"
     "         ^~~\n"
     "input.src:2:10: note: C will reject the definition or call the library's\n"
     "input.src:2:22: warning: 'int' is a C keyword [-Wc-keyword] [V0401]\n"
     "function abs ( input int )\n"
     "                     ^~~\n"
     "input.src:2:22: note: C will reject the program\n"
     "input.src:4:10: warning: 'argc' is a name the generated main uses [-Wc-wrapper-name] [V0402]\n"
     "  var x, argc;\n"
     "         ^~~~\n"
     "input.src:4:10: note: C will reject the program or call the wrong function\n"},
    // A built-in of another type draws gcc's warning only; a macro is
    // rejected as any name; a type or a function of the headers as a
    // function's name only (a variable 'rand' is fine).
    LocatedCase{"CLibraryNames",
     "main function = pow;\n" + function("  EOF = a;\n", "pow", "a", "x, EOF, rand") +
         function("  x = b;\n", "FILE", "b"),
     "input.src:2:10: warning: 'pow' is a C library function [-Wc-library-function] [V0403]\n"
     "function pow ( input a )\n"
     "         ^~~\n"
     "input.src:2:10: note: the C compiler knows it as a built-in and warns about the definition\n"
     "input.src:4:10: warning: 'EOF' is a C macro [-Wc-library-function] [V0403]\n"
     "  var x, EOF, rand;\n"
     "         ^~~\n"
     "input.src:4:10: note: C will reject the program\n"
     "input.src:8:10: warning: 'FILE' is a name the C library declares [-Wc-library-function] [V0403]\n"
     "function FILE ( input b )\n"
     "         ^~~~\n"
     "input.src:8:10: note: C will reject the definition\n"},
    LocatedCase{"MainNeverDefined", "main function = g;\n" + function("  x = a;\n"),
     "input.src:1:17: warning: main function 'g' is never defined [-Wmain-never-defined] [V0408]\n"
     "main function = g;\n"
     "                ^\n"
     "input.src:1:17: note: the generated main will do nothing\n"},
    LocatedCase{"ParseErrorAtAToken", kHeader + function("  whiel (x < 1) do begin x = 1; end;\n"),
     "input.src:5:3: error: parse error: 'whiel' is not a keyword; did you mean 'while'? [V0101]\n"
     "  whiel (x < 1) do begin x = 1; end;\n"
     "  ^~~~~\n"
     "  while\n", 1},
    LocatedCase{"ParseErrorAtTheEnd", kHeader + "function f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\n",
     "input.src:6:12: error: parse error: expected 'end' at end of input [V0101]\n"
     "  output x;\n"
     "           ^\n"
     "           end\n", 1},
    LocatedCase{"TabsKeptUnderTheCaret", kHeader + "function f ( input a )\nbegin\n\tvar x;\n\tx = a +\ty;\n\toutput x;\nend\n",
     "input.src:5:10: warning: Undeclared ID used in expression: 'y' [V0302]\n"
     "\tx = a +\ty;\n"
     "\t       \t^\n"
     "input.src:5:10: note: 'y' declared as a variable of 'f'\n"},
    LocatedCase{"CrLfLineEnds", crlf(kHeader + function("  x = a + y;\n")),
     "input.src:5:11: warning: Undeclared ID used in expression: 'y' [V0302]\n"
     "  x = a + y;\n"
     "          ^\n"
     "input.src:5:11: note: 'y' declared as a variable of 'f'\n"},
    LocatedCase{"FirstLine", "main function = f; function f ( input a ) begin var x; x = y; output x; end",
     "input.src:1:60: warning: Undeclared ID used in expression: 'y' [V0302]\n"
     "main function = f; function f ( input a ) begin var x; x = y; output x; end\n"
     "                                                           ^\n"
     "input.src:1:60: note: 'y' declared as a variable of 'f'\n"},
    LocatedCase{"StatementListFull", kHeader + function(repeated("  x = 1;\n", 101)),
     "input.src:5:3: warning: Max number of statement reached [V0310]\n"
     "  x = 1;\n"
     "  ^~~~~\n"
     "input.src:5:3: note: statement dropped: 'f' keeps the last 100 statements of its list\n"},
    LocatedCase{"StackOverflow", kHeader + "function f ( input a )\nbegin\n  var x;\n  x =\n" +
                          repeated("(\n", 9979) + "1",
     "input.src:9985:1: error: parser stack overflow: nesting too deep at '1' [V0102]\n"
     "1\n"
     "^\n", 1},
    LocatedCase{"IdentifierTooLong", kHeader + function("  x = a\n    + " + std::string(108, 'b') + ";\n"),
     "input.src:6:7: error: translation limit exceeded: identifier longer than 107 bytes [V0201]\n"
     "    + " + std::string(108, 'b') + ";\n"
     "      ^" + std::string(107, '~') + "\n", 2},
    LocatedCase{"TextTooLong", kHeader + function("  x = a\n" + repeated("+ a\n", 600) + ";\n"),
     "input.src:5:7: error: translation limit exceeded: text longer than 999 bytes [V0201]\n"
     "  x = a\n"
     "      ^\n", 2},
    LocatedCase{"WholeLineAcrossARead", line_across_a_read(),
     "input.src:4:5: warning: Undeclared ID used in expression: 'y' [V0302]\n"
     "x = y; x = x + 1; output x; end\n"
     "    ^\n"
     "input.src:4:5: note: 'y' declared as a variable of 'f'\n"},
    // No byte of the source reaches the terminal as it is but printable
    // ASCII and tabs: an escape sequence, a NUL, a carriage return.
    LocatedCase{"TerminalEscapeSequence",
     kHeader + "function f ( input a )\nbegin var x; x = a;\033]0;pwned\007\033[2J output x; end",
     "input.src:3:20: error: parse error: unexpected '\\x1b' [V0101]\n"
     "begin var x; x = a;\\x1b]0;pwned\\x07\\x1b[2J output x; end\n"
     "                   ^~~~\n", 1},
    LocatedCase{"NulByte", kHeader + function(std::string("  x = a\0;\n", 10)),
     "input.src:5:8: error: parse error: expected ';' or an operator or '(' before '\\x00' [V0101]\n"
     "  x = a\\x00;\n"
     "       ^~~~\n", 1},
    LocatedCase{"CarriageReturn", kHeader + function("\tx = a;\r\r\n"),
     "input.src:5:8: error: parse error: unexpected '\\x0d' [V0101]\n"
     "\tx = a;\\x0d\n"
     "\t      ^~~~\n", 1},
    LocatedCase{"AfterARefill", kHeader + function(std::string(9000, '\n') + "  x = y;\n"),
     "input.src:9005:7: warning: Undeclared ID used in expression: 'y' [V0302]\n"
     "  x = y;\n"
     "      ^\n"
     "input.src:9005:7: note: 'y' declared as a variable of 'f'\n"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Located, NamesStandardInputAsSuch) {
  Invocation how;
  how.source = kHeader + function("  x = a + y;\n");
  // The source comes through a pipe and the arguments name no file, so the reports have only
  // "<stdin>" to put before the position. The rest of the text matches the same source read from a
  // file.
  how.feed = robust::Feed::pipe;
  how.arguments = with({"--locations=always"}, kNoUninitialized);
  const Outcome got = robust::run_vostrel(vostrel(), how);
  EXPECT_EQ(got.err,
            "<stdin>:5:11: warning: Undeclared ID used in expression: 'y' [V0302]\n"
            "  x = a + y;\n"
            "          ^\n"
            "<stdin>:5:11: note: 'y' declared as a variable of 'f'\n");
}

// Reports to a file or a pipe go out in blocks, but never wait on the
// source: what a pipe has delivered is reported before the next read waits.
// A read waits for a whole block, so the first part fills one.
TEST(Located, ReportsWhatAPipeDeliveredBeforeWaitingForMore) {
  using std::chrono::steady_clock;
  // The child's standard error is read back from ".stderr" in this directory while the child still
  // runs, so the workspace has to outlive it.
  robust::Workspace work;
  const robust::Channel channel = robust::open_channel(robust::Feed::pipe);
  ASSERT_GE(channel.child_stdin, 0);
  // If the child ended early, writing to its pipe would raise SIGPIPE, whose default action would
  // end the whole test program. Ignored, the signal leaves only a failed write, and the
  // comparisons below report the problem.
  signal(SIGPIPE, SIG_IGN);
  const pid_t child = fork();
  // The child must not come back from this call, or it would carry on with the parent's half of
  // the test. The program's path is made absolute so that it does not depend on the directory the
  // child runs in.
  if (child == 0)
    robust::exec_vostrel(robust::fs::absolute(vostrel()).string(), work.path(), channel,
                         with({"--locations=always"}, kNoUninitialized), {});
  // Leaves the child as the only holder of the reading end. If it dies, writes fail at once
  // instead of filling a pipe that nobody empties.
  close(channel.child_stdin);
  // One deadline serves all the steps that follow, so a stuck child costs a minute at most in
  // total. The steady clock is not moved by changes to the system time.
  const auto until = steady_clock::now() + std::chrono::seconds(60);
  std::string head =
      kHeader + "function f ( input a )\nbegin\n  var x;\n  x = a + y;\n  output x;\n";
  head.resize(static_cast<size_t>(kMaxReadSize), ' ');
  robust::feed_bytes(channel.parent_end, head, until);
  std::string before_the_rest;
  // The note is the last line of the report, so its arrival shows that the warning, the quoted
  // line and the caret are out as well. If the deadline passes first, the loop ends without it and
  // the exact comparison below fails.
  while (before_the_rest.find("note:") == std::string::npos && steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    before_the_rest = robust::read_file(work.path() / ".stderr");
  }
  // Sent only after the loop has taken its copy, so nothing in before_the_rest can have been
  // caused by these bytes.
  robust::feed_bytes(channel.parent_end, "end\n", until);
  // Gives the child its end of input. Without it the child could go on waiting for more source and
  // the await below would run to the deadline.
  close(channel.parent_end);
  Outcome done;
  robust::await(child, until, done);
  EXPECT_EQ(before_the_rest,
            "<stdin>:5:11: warning: Undeclared ID used in expression: 'y' [V0302]\n"
            "  x = a + y;\n"
            "          ^\n"
            "<stdin>:5:11: note: 'y' declared as a variable of 'f'\n");
  // Nothing may be added or reported a second time once the source is complete.
  EXPECT_EQ(robust::read_file(work.path() / ".stderr"), before_the_rest);
  EXPECT_EQ(done.exit_status, 0);
}

TEST(Located, ColoursAsGccDoes) {
  // Colour has to be forced, because standard error is not a terminal here. The expected text
  // colours the position, the severity word and the caret, each closed by a reset; the message,
  // the quoted line and the spaces before the caret stay plain, so the alignment does not change.
  const Outcome got =
      run_located(kHeader + function("  x = a + y;\n"),
                  with({"--locations=always", "--color=always", "input.src"}, kNoUninitialized));
  EXPECT_EQ(got.err,
            "\033[01minput.src:5:11:\033[0m \033[01;35mwarning:\033[0m Undeclared ID used in "
            "expression: 'y' [V0302]\n"
            "  x = a + y;\n"
            "          \033[01;32m^\033[0m\n"
            "\033[01minput.src:5:11:\033[0m \033[01;36mnote:\033[0m 'y' declared as a variable "
            "of 'f'\n");
}

// Colours follow the terminal by default: standard error is a pipe here.
TEST(Located, ColoursOnlyWhenAskedWithoutATerminal) {
  const std::string source = kHeader + function("  x = a + y;\n");
  // The uninitialized warnings are left on: the checks look only for escape bytes and compare two
  // runs with each other, so extra reports do no harm.
  const Outcome automatic =
      run_located(source, {"--locations=always", "--color=auto", "input.src"});
  // Uses the bare "--locations" on purpose: the comparison below then also requires it to give the
  // same reports as "--locations=always".
  const Outcome never = run_located(source, {"--locations", "--color=never", "input.src"});
  EXPECT_EQ(automatic.err.find('\033'), std::string::npos) << automatic.err;
  EXPECT_EQ(never.err, automatic.err);
}

// Off by default where standard error is no terminal, and never changes
// what standard output and the C program receive; --strict fails a run
// that repaired anything.
TEST(Located, LeavesStandardOutputAndTheProgramAlone) {
  const std::string source = kHeader + function("  x = a + y;\n");
  // The baseline for the other two runs. The source does need a repair, since 'y' is undeclared,
  // so the silent standard error and the status 0 show the defaults rather than a faultless
  // source.
  const Outcome plain = run_located(source, {"input.src"});
  const Outcome located = run_located(source, {"--locations=always", "input.src"});
  const Outcome strict = run_located(source, {"--strict", "input.src"});
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(plain.exit_status, 0);
  EXPECT_EQ(located.out, plain.out);
  EXPECT_EQ(located.output_c, plain.output_c);
  // The repair of 'y' turns the status into 1, but the program is still written, and is the same
  // as without the option.
  EXPECT_EQ(strict.exit_status, 1);
  EXPECT_EQ(strict.output_c, plain.output_c);
}

// When standard output and standard error are one terminal, the reader sees
// both in the order they are written: each comment is shown whole, never
// split by its located report, with the comments a pipe gets.
TEST(LocatedOnATerminal, NeverSplitsAComment) {
  // O_NOCTTY, here and for the slave, keeps the new terminal from becoming the controlling
  // terminal of the test process. The slave can be opened only after grantpt and unlockpt have
  // succeeded; a failure at any step leaves it at -1.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  const int slave = master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0
                        ? open(ptsname(master), O_RDWR | O_NOCTTY)
                        : -1;
  // A system without pseudo-terminals skips the test instead of failing it. GTEST_SKIP returns
  // from the test, so the master is closed first.
  if (slave < 0) {
    if (master >= 0) close(master);
    GTEST_SKIP() << "no pseudo-terminal";
  }
  // The bytes as written: no echo, no "\r" put before each "\n".
  termios mode{};
  // The current settings are read first so that only two flags change. They belong to the
  // terminal, not to this descriptor, so they also hold for what the child writes. With output
  // processing on, each line would end in "\r\n" and the searches below for text followed by "\n"
  // would miss.
  tcgetattr(slave, &mode);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(slave, TCSANOW, &mode);

  // Two repairs, then a parse error: three comments, each with its report.
  const std::string source = kHeader + function("  x = a + y;\n  x = b;\n  x = a +\n");
  // Colours follow the terminal by default, and only one of the two runs has one. Turned off, the
  // reports of both runs can be compared as plain text.
  const std::vector<std::string> arguments = {"--locations=always", "--color=never", "input.src"};
  Invocation how;
  how.source = source;
  how.arguments = arguments;
  // Puts standard output and standard error on the same terminal, so their bytes arrive at the
  // master in the order they were written. The text is therefore taken from the master and not
  // from the out and err of this Outcome.
  how.in_child = [master, slave] {
    close(master);
    dup2(slave, 1);
    dup2(slave, 2);
  };
  // The master is read only after this returns, so all the output has to fit in the terminal's
  // buffer. A much longer source could leave the child blocked in a write.
  const Outcome on_terminal = robust::run_vostrel(vostrel(), how);
  std::string shown;
  // The slave is still open in this process, so a blocking read would wait for ever once the
  // buffer is empty. Non-blocking, it fails with EAGAIN instead, which ends the loop below.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  char block[4096];
  // An interrupted read is tried again; end of file or any other error ends the loop.
  for (ssize_t n; (n = read(master, block, sizeof block)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) shown.append(block, static_cast<size_t>(n));
  close(slave);
  close(master);

  // The same source with the two streams kept apart serves as the reference: its standard output
  // gives the comments to look for, and its standard error the reports.
  const Outcome apart = run_located(source, arguments);
  EXPECT_EQ(on_terminal.exit_status, apart.exit_status);
  EXPECT_EQ(on_terminal.output_c, apart.output_c);
  const auto comments = robust::diagnostics_of(apart.out);
  // Has to be an ASSERT, since the code below dereferences the optional. The count of three also
  // guards the source itself: with fewer comments the test would prove less.
  ASSERT_TRUE(comments.has_value() && comments->size() == 3) << apart.out;
  size_t opened = 0;
  // An equal count of openings means that the terminal got no comment twice and none beyond those
  // of the reference run.
  for (size_t at = shown.find("/*"); at != std::string::npos; at = shown.find("/*", at + 1))
    ++opened;
  EXPECT_EQ(opened, comments->size()) << shown;
  size_t from = 0;
  for (const std::string& message : *comments) {
    // The message and its closing line are searched as one unbroken string, so a report written in
    // between makes the search fail.
    const size_t at = shown.find("/*" + message + "\n\t\t*/\n", from);
    ASSERT_NE(at, std::string::npos) << "'" << message << "' is not whole in order in:\n" << shown;
    // The next search starts just past this match, so the comments must come in the same order,
    // and two equal messages need two separate places.
    from = at + 1;
  }
  // Every report is there, each on a line of its own.
  std::istringstream reports(apart.err);
  for (std::string line; std::getline(reports, line);) {
    // Only lines that begin with a position are checked; the quoted source and the caret lines are
    // passed over.
    if (!line.starts_with("input.src:")) continue;
    // The newline on both sides demands a whole line: a report that starts in the middle of other
    // output, or has something after it, is not found.
    EXPECT_NE(shown.find("\n" + line + "\n"), std::string::npos) << line << " in:\n" << shown;
  }
}

}  // namespace
