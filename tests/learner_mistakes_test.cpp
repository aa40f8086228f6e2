// The first mistakes of a learner of the language, one small source each:
// the one error the located view gives (its message, its place) and the
// fix-it that mends it, if one edit does. What the language does not have
// is said plainly, with the way to write it. A misspelt keyword is read as
// a name and repaired before the parse stops: those repairs are notes of
// the error, and no other report stands at its place.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "vostrel/vostrel.h"

namespace {

// A function f ( input a ) with variables x and total, whose statements
// start on line 5.
std::string program(const std::string& statements) {
  return "main function = f;\nfunction f ( input a )\nbegin\n  var x, total;\n" + statements +
         "  output x;\nend\n";
}

// One row of the table: a source and the single error expected of it. Rows are filled by position,
// so the order of the fields matters; a row with notes but no fix must write {} in the place of
// the fix, as the one named Return does.
struct Mistake {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string source;
  std::string message;  // as the located report words it, without its code
  int64_t line;
  // Counted from 1. A missing token that a fix can insert is placed just behind the token before
  // it: in "  x = a" the name stands at column 7 and the error at 8. An unwelcome token gives its
  // own start, as the '/' at column 9 in "  x = a / 2;".
  int64_t column;
  // Compared character by character: " do" carries the space that parts it from the ')' before it.
  // As an empty text stands for no fix, a row cannot describe an edit that only deletes.
  std::string fix = {};  // the replacement; empty when none is offered
  // When left out, the error must have no notes.
  std::vector<std::string> notes = {};
};

// The notes of a misspelt keyword's error: the repairs made to it as a name.
std::vector<std::string> read_as_a_name(const std::string& name) {
  // The notes are expected in this order. Their text names 'f' as the function, so they fit only
  // sources whose misspelt word stands in a function of that name.
  return {"Undeclared ID used in expression: '" + name + "' ('" + name +
              "' declared as a variable of 'f'), while it was read as a name",
          "Isolated expression (expression commented out), while it was read as a name"};
}

// GoogleTest finds this overload through the type's namespace and prints the row's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const Mistake& m, std::ostream* os) {
  *os << m.name;
}

class LearnerMistakes : public testing::TestWithParam<Mistake> {};

// Translates the row's source and checks in two steps: the one error is compared with the row,
// then the remaining diagnostics, which may have other severities, are checked only for their
// place.
TEST_P(LearnerMistakes, GiveOneErrorAtTheMistakeWithItsFix) {
  const Mistake& m = GetParam();
  vostrel::Options options;
  const vostrel::Result r = vostrel::translate(m.source, options, "input.src");
  // The pointers lead into r.diagnostics, which stays unchanged until the test ends; the last loop
  // relies on them to tell the error from the rest by its address.
  std::vector<const vostrel::Diagnostic*> errors;
  for (const vostrel::Diagnostic& d : r.diagnostics)
    if (d.severity == vostrel::Severity::error) errors.push_back(&d);
  // Must stop the test on failure, since errors[0] is read next.
  ASSERT_EQ(errors.size(), 1u);
  const vostrel::Diagnostic& e = *errors[0];
  EXPECT_EQ(vostrel::located_message(e), m.message);
  EXPECT_EQ(std::pair(e.span.line, e.span.column), std::pair(m.line, m.column));
  if (m.fix.empty()) {
    EXPECT_TRUE(e.fixes.empty());
  } else {
    ASSERT_EQ(e.fixes.size(), 1u);
    EXPECT_EQ(e.fixes[0].replacement, m.fix);
  }
  // Comparing whole vectors checks the number, the order and the wording of the notes at once.
  std::vector<std::string> notes;
  for (const vostrel::Note& note : e.notes) notes.push_back(note.message);
  EXPECT_EQ(notes, m.notes);
  // The repairs of a misspelt keyword belong in the error's notes. If one were also reported by
  // itself at the word, its offset would equal the error's and fail here, whatever its severity.
  for (const vostrel::Diagnostic& d : r.diagnostics)
    EXPECT_TRUE(&d == &e || d.span.offset != e.span.offset) << vostrel::located_message(d);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Learners, LearnerMistakes,
    testing::Values(
    Mistake{"StatementEndingInAName", program("  x = a\n"),
     "parse error: expected ';' after 'a'", 5, 8, ";"},
    Mistake{"StatementEndingInANumber", program("  x = a + 1\n"),
     "parse error: expected ';' after '1'", 5, 12, ";"},
    Mistake{"TwoStatementsOnALine", program("  x = a total = 1;\n"),
     "parse error: expected ';' after 'a'", 5, 8, ";"},
    Mistake{"LoopStatementWithoutSemicolon", program("  x = 0;\n  while (x < a) do begin x = x + 1 end;\n"),
     "parse error: expected ';' after '1'", 6, 35, ";"},
    Mistake{"UnclosedParenthesis", program("  x = (a + 1;\n"),
     "parse error: expected ')' or an operator before ';'", 5, 13},
    Mistake{"LoopWithoutDo", program("  x = 0;\n  while (x < a) begin x = x + 1; end;\n"),
     "parse error: expected 'do' after ')'", 6, 16, " do"},
    Mistake{"LoopWithoutBegin", program("  x = 0;\n  while (x < a) do x = x + 1; end;\n"),
     "parse error: expected 'begin' after 'do'", 6, 19, " begin"},
    Mistake{"If", program("  if ( a > 1 ) do begin x = 1; end;\n"),
     "parse error: the language has no 'if' or 'else'; write a 'while' loop whose condition a "
     "flag variable ends, setting the flag to stop it after one pass", 5, 3},
    Mistake{"Division", program("  x = a / 2;\n"),
     "parse error: the language has no division: '/' is no operator; compute a quotient with a "
     "'while' loop of subtractions", 5, 9},
    Mistake{"Remainder", program("  x = a % 2;\n"),
     "parse error: the language has no remainder: '%' is no operator; compute it with a 'while' "
     "loop of subtractions", 5, 9},
    Mistake{"LineComment", program("  x = a; // half\n"),
     "parse error: the language has no comments; remove the comment from the source", 5, 10},
    Mistake{"BlockComment", program("  /* twice */ x = a;\n"),
     "parse error: the language has no comments; remove the comment from the source", 5, 3},
    Mistake{"UnaryMinus", program("  x = -a;\n"),
     "parse error: the language has no unary minus; subtract from 0", 5, 7, "0 -"},
    Mistake{"ExpressionAsArgument", program("  x = f(a - 1);\n"),
     "parse error: a call's arguments are names and numbers; assign the expression to a "
     "variable first and pass the variable", 5, 11},
    Mistake{"CallAsArgument", program("  x = f(f(a));\n"),
     "parse error: a call's arguments are names and numbers; assign the expression to a "
     "variable first and pass the variable", 5, 10},
    Mistake{"DoubleEqualsInACondition", program("  x = 0;\n  while ( x == a ) do begin x = x + 1; end;\n"),
     "parse error: a loop condition tests equality with a single '='", 6, 13, "="},
    Mistake{"PascalAssignment", program("  x := a;\n"),
     "parse error: an assignment is written '=', not ':='", 5, 5, "="},
    Mistake{"Return", program("  x = a;\n  return x;\n"),
     "parse error: the language has no 'return'; a function returns the variable named on its "
     "'output' line: assign the value to that variable", 6, 3, {}, read_as_a_name("return")},
    Mistake{"MisspeltReturn", program("  x = a;\n  retrun x;\n"),
     "parse error: the language has no 'return'; a function returns the variable named on its "
     "'output' line: assign the value to that variable", 6, 3, {}, read_as_a_name("retrun")},
    Mistake{"MisspeltOutput", program("  x = a;\n  outptu x;\n"),
     "parse error: 'outptu' is not a keyword; did you mean 'output'?", 6, 3, "output",
     read_as_a_name("outptu")},
    Mistake{"MisspeltOutputAsTheFirstStatement",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  outptu x;\nend\n",
     "parse error: 'outptu' is not a keyword; did you mean 'output'?", 5, 3, "output",
     read_as_a_name("outptu")},
    Mistake{"MisspeltEndOfALoop", program("  x = 0;\n  while (x < a) do begin\n    x = x + 1;\n  edn;\n"),
     "parse error: 'edn' is not a keyword; did you mean 'end'?", 8, 3, "end",
     read_as_a_name("edn")},
    Mistake{"String", program("  x = \"hello\";\n"),
     "parse error: the language has no strings or characters; its values are whole numbers", 5, 7},
    Mistake{"Character", program("  x = 'a';\n"),
     "parse error: the language has no strings or characters; its values are whole numbers", 5, 7},
    Mistake{"VarAfterAStatement", program("  x = a;\n  var y;\n"),
     "parse error: variables are declared once, in the one 'var' list that begins the "
     "function's body, before its first statement", 6, 3},
    Mistake{"SemicolonAfterTheLastEnd",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend;\n",
     "parse error: no ';' follows a function's final 'end'", 7, 1, "end"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
