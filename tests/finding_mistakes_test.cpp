// The mistakes learners make, through the real program: for each, the exact
// located report that says what to do about it (what the parser expected,
// did-you-mean notes with their fix-its, where a called function is
// defined, reads before any assignment, a byte that ends the source), and
// the options that shape the reports (--strict, -W) or the output (-q, -o -).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/robust_outcome.h"

namespace {

using robust::Invocation;
using robust::Outcome;

// A function f ( input a ) with variables x and total, whose statements
// start on line 5.
std::string program(const std::string& statements, const std::string& after = "") {
  return "main function = f;\nfunction f ( input a )\nbegin\n  var x, total;\n" + statements +
         "  output x;\nend\n" + after;
}

Outcome run(const std::string& source, std::vector<std::string> options = {}) {
  Invocation how;
  how.source = source;
  options.push_back("--locations=always");
  options.push_back("input.src");
  how.arguments = options;
  return robust::run_vostrel(VOSTREL_PROGRAM, how);
}

struct Mistake {
  const char* name;
  std::string source;
  std::string err;
  int status = 0;
  std::vector<std::string> options = {};
};

void PrintTo(const Mistake& m, std::ostream* os) {
  *os << m.name;
}

class Mistakes : public testing::TestWithParam<Mistake> {};

TEST_P(Mistakes, GetAReportThatSaysWhatToDo) {
  const Outcome got = run(GetParam().source, GetParam().options);
  EXPECT_EQ(got.err, GetParam().err);
  EXPECT_EQ(got.exit_status, GetParam().status);
}

const std::string kTwice =
    "function twice ( input n )\nbegin\n  var r;\n  r = n + n;\n  output r;\nend\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Learners, Mistakes,
    testing::Values(
    // The token read after `1` could have continued the expression too, but
    // it stands on the next line: ';' is what is missing.
    Mistake{"MissingSemicolon", program("  x = a + 1\n"),
     "input.src:5:12: error: parse error: expected ';' after '1' [V0101]\n"
     "  x = a + 1\n"
     "           ^\n"
     "           ;\n", 1},
    // One token fits: it is offered as a fix-it after the token before.
    Mistake{"MissingSemicolonAfterALoop", program("  x = 0;\n  while (x < a) do begin x = x + 1; end\n"),
     "input.src:6:40: error: parse error: expected ';' after 'end' [V0101]\n"
     "  while (x < a) do begin x = x + 1; end\n"
     "                                       ^\n"
     "                                       ;\n", 1},
    Mistake{"MissingParenthesis", program("  x = (a + 1;\n"),
     "input.src:5:13: error: parse error: expected ')' or an operator before ';' [V0101]\n"
     "  x = (a + 1;\n"
     "            ^\n", 1},
    // However many tokens could have continued the statement.
    Mistake{"MissingSemicolonAfterAName", program("  x = a\n"),
     "input.src:5:8: error: parse error: expected ';' after 'a' [V0101]\n"
     "  x = a\n"
     "       ^\n"
     "       ;\n", 1},
    // An argument list that could go on: ')' or ',' after the token before.
    Mistake{"UnclosedCall", program("  x = a ( 1\n"),
     "input.src:5:12: error: parse error: expected ')' or ',' before 'output' [V0101]\n"
     "  x = a ( 1\n"
     "           ^\n", 1},
    // The parse stops at '<' (whiel ( x reads as a call); the error leads
    // with the cause, at whiel.
    Mistake{"MisspeltWhile", program("  x = 0;\n  whiel (x < a) do begin x = x + 1; end;\n"),
     "input.src:6:3: error: parse error: 'whiel' is not a keyword; did you mean 'while'? [V0101]\n"
     "  whiel (x < a) do begin x = x + 1; end;\n"
     "  ^~~~~\n"
     "  while\n", 1},
    Mistake{"MisspeltFunction", "main function = f;\nfucntion f ( input a )\n",
     "input.src:2:1: error: parse error: 'fucntion' is not a keyword; did you mean 'function'? [V0101]\n"
     "fucntion f ( input a )\n"
     "^~~~~~~~\n"
     "function\n", 1},
    // A misspelt 'end' is pointed at where it stands, not after the token before.
    Mistake{"MisspeltEnd", "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nedn\n",
     "input.src:7:1: error: parse error: 'edn' is not a keyword; did you mean 'end'? [V0101]\n"
     "edn\n"
     "^~~\n"
     "end\n", 1},
    // Closing a loop, it was read as a statement that is one name, and
    // repaired as one: the repairs are the error's notes; the report of the
    // statement before it stands as it was, before the error.
    Mistake{"MisspeltEndClosingALoop", program("  x = 0;\n  while (x < a) do begin\n    x = x + y;\n  edn;\n"),
     "input.src:7:13: warning: Undeclared ID used in expression: 'y' [V0302]\n"
     "    x = x + y;\n"
     "            ^\n"
     "input.src:7:13: note: 'y' declared as a variable of 'f'\n"
     "input.src:8:3: error: parse error: 'edn' is not a keyword; did you mean 'end'? [V0101]\n"
     "  edn;\n"
     "  ^~~\n"
     "  end\n"
     "input.src:8:3: note: Undeclared ID used in expression: 'edn' ('edn' declared as a variable of 'f'), while it was read as a name\n"
     "input.src:8:3: note: Isolated expression (expression commented out), while it was read as a name\n", 1},
    Mistake{"MisspeltVariable", program("  total = a;\n  x = totl + 1;\n"),
     "input.src:6:7: warning: Undeclared ID used in expression: 'totl' [V0302]\n"
     "  x = totl + 1;\n"
     "      ^~~~\n"
     "input.src:6:7: note: 'totl' declared as a variable of 'f'\n"
     "input.src:6:7: note: did you mean 'total'?\n"
     "  x = totl + 1;\n"
     "      ^~~~\n"
     "      total\n"
     "input.src:6:7: warning: 'totl' is used uninitialized [-Wuninitialized] [V0409]\n"
     "  x = totl + 1;\n"
     "      ^~~~\n"},
    // Only a function with as many parameters as the call has arguments.
    Mistake{"MisspeltFunctionName", "main function = f;\n" + kTwice + program("  x = twcie(a) + twcie(a, 1);\n").substr(19),
     "input.src:11:7: warning: Undeclared function in function call: 'twcie' [V0304]\n"
     "  x = twcie(a) + twcie(a, 1);\n"
     "      ^~~~~\n"
     "input.src:11:7: note: call replaced by 0\n"
     "input.src:11:7: note: did you mean 'twice'?\n"
     "  x = twcie(a) + twcie(a, 1);\n"
     "      ^~~~~\n"
     "      twice\n"
     "input.src:11:18: warning: Undeclared function in function call: 'twcie' [V0304]\n"
     "  x = twcie(a) + twcie(a, 1);\n"
     "                 ^~~~~\n"
     "input.src:11:18: note: call replaced by 0\n"},
    Mistake{"CalledBeforeItsDefinition", program("  x = twice(a);\n", kTwice),
     "input.src:5:7: warning: Undeclared function in function call: 'twice' [V0304]\n"
     "  x = twice(a);\n"
     "      ^~~~~\n"
     "input.src:5:7: note: call replaced by 0\n"
     "input.src:5:7: note: 'twice' is defined at 8:10, after this call; a function can call only functions defined before it (and itself) [V0501]\n"
     "  x = twice(a);\n"
     "      ^~~~~\n"},
    Mistake{"WrongNumberOfArguments", "main function = f;\n" + kTwice + program("  x = twice(a, 2, 3);\n").substr(19),
     "input.src:11:7: warning: Undeclared function in function call: 'twice' [V0304]\n"
     "  x = twice(a, 2, 3);\n"
     "      ^~~~~\n"
     "input.src:11:7: note: call replaced by 0\n"
     "input.src:11:7: note: 'twice' takes 1 parameter (defined at 2:10); this call passes 3\n"},
    // Parameters are set by the caller; only variables are followed.
    Mistake{"ReadBeforeAnyAssignment", program("  x = a + total;\n"),
     "input.src:5:11: warning: 'total' is used uninitialized [-Wuninitialized] [V0409]\n"
     "  x = a + total;\n"
     "          ^~~~~\n"},
    Mistake{"ReadInALoopBeforeItsAssignment", program("  x = 0;\n  while (x < a) do begin x = x + total; total = 1; end;\n"),
     "input.src:6:34: warning: 'total' may be used uninitialized [-Wmaybe-uninitialized] [V0410]\n"
     "  while (x < a) do begin x = x + total; total = 1; end;\n"
     "                                 ^~~~~\n"
     "input.src:6:34: note: some path through a loop reaches it without an assignment\n"},
    Mistake{"ReadAfterALoopThatMayNotRun", program("  total = 0;\n  while (total < a) do begin x = total; total = total + 1; end;\n  x = x + 1;\n"),
     "input.src:7:7: warning: 'x' may be used uninitialized [-Wmaybe-uninitialized] [V0410]\n"
     "  x = x + 1;\n"
     "      ^\n"
     "input.src:7:7: note: some path through a loop reaches it without an assignment\n"},
    Mistake{"ByteThatEndsTheSource", program("  x = \xc3\xa9" "a;\n"),
     "input.src:5:7: warning: byte 0xC3 ends the source here; the 20 bytes after it are not read [-Wend-byte] [V0411]\n"
     "  x = \\xc3\\xa9a;\n"
     "      ^~~~\n"
     "input.src:5:7: note: a byte above 127 is read as the end of the source; names and keywords are ASCII letters and digits\n"
     "input.src:5:7: error: parse error: expected number or name or '=' or '(' at end of input [V0101]\n"
     "  x = \\xc3\\xa9a;\n"
     "      ^~~~\n", 1},
    Mistake{"StrictMarksRepairs", program("  x = a + y;\n"),
     "input.src:5:11: error: Undeclared ID used in expression: 'y' [--strict] [V0302]\n"
     "  x = a + y;\n"
     "          ^\n"
     "input.src:5:11: note: 'y' declared as a variable of 'f'\n"
     "input.src:5:11: warning: 'y' is used uninitialized [-Wuninitialized] [V0409]\n"
     "  x = a + y;\n"
     "          ^\n", 1, {"--strict"}},
    Mistake{"WarningsAsErrors", program("  x = total;\n"),
     "input.src:5:7: error: 'total' is used uninitialized [-Werror=uninitialized] [V0409]\n"
     "  x = total;\n"
     "      ^~~~~\n", 1, {"-W", "error"}},
    Mistake{"WarningTurnedOff", program("  x = total;\n"), "", 0, {"-W", "no-uninitialized"}},
    Mistake{"WarningTurnedOffAndOnAgain", program("  x = total;\n"),
     "input.src:5:7: warning: 'total' is used uninitialized [-Wuninitialized] [V0409]\n"
     "  x = total;\n"
     "      ^~~~~\n", 0, {"-W", "no-uninitialized", "-Wuninitialized"}},
    // As a C compiler's users type it: every warning on again.
    Mistake{"EveryWarningOnAgain", program("  x = total;\n"),
     "input.src:5:7: warning: 'total' is used uninitialized [-Wuninitialized] [V0409]\n"
     "  x = total;\n"
     "      ^~~~~\n", 0, {"-W", "no-uninitialized", "-Wall"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// -W error fails the run even when nothing shows the reports.
TEST(Mistakes, WarningsAsErrorsFailTheRunWithoutLocations) {
  Invocation how;
  how.source = program("  x = total;\n");
  how.arguments = std::vector<std::string>{"-W", "error", "input.src"};
  const Outcome got = robust::run_vostrel(VOSTREL_PROGRAM, how);
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.exit_status, 1);
}

TEST(Mistakes, UnknownWarningNameIsAUsageError) {
  Invocation how;
  how.source = program("  x = a;\n");
  how.arguments = std::vector<std::string>{"-W", "uninitialised", "input.src"};
  const Outcome got = robust::run_vostrel(VOSTREL_PROGRAM, how);
  EXPECT_EQ(got.exit_status, 2);
  EXPECT_EQ(got.err.rfind("vostrel: unknown warning 'uninitialised' for '-W'\n"
                          "Did you mean 'uninitialized'?\n",
                          0),
            0u)
      << got.err;
  EXPECT_FALSE(got.output_written);
}

// -q keeps only the located form; -o - puts the C program on standard
// output, after the comments unless -q drops them.
TEST(Mistakes, QuietAndStandardOutputLeaveTheRestAlone) {
  const std::string source = program("  x = a + y;\n");
  const Outcome plain = run(source);
  const Outcome quiet = run(source, {"-q"});
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, plain.err);
  EXPECT_EQ(quiet.output_c, plain.output_c);
  EXPECT_EQ(quiet.exit_status, plain.exit_status);

  Invocation how;
  how.source = source;
  how.arguments = std::vector<std::string>{"-o", "-", "input.src"};
  const Outcome piped = robust::run_vostrel(VOSTREL_PROGRAM, how);
  EXPECT_EQ(piped.out, plain.out + plain.output_c);
  EXPECT_FALSE(piped.output_written);
  how.arguments = std::vector<std::string>{"-q", "-o", "-", "input.src"};
  const Outcome only_c = robust::run_vostrel(VOSTREL_PROGRAM, how);
  EXPECT_EQ(only_c.out, plain.output_c);
  EXPECT_EQ(only_c.exit_status, plain.exit_status);
}

}  // namespace
