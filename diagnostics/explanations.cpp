// One row a kind, in the order of kDiagnosticKinds. A wrong example gives
// its kind's code among its diagnostics; a right one gives none at all, the
// located-only warnings included, so every variable it reads is set first.
#include "diagnostics/explanations.h"

#include <iterator>

namespace vostrel {

namespace {

// clang-format off
constexpr Explanation kExplanations[] = {
    {DiagnosticKind::syntax_error,
     "The source breaks the grammar: the parser met a token that cannot stand where it "
     "stands. The located report names what could have stood there, or says plainly what "
     "the language does not have and how to write it instead. The parse stops at that "
     "token; nothing after it is read.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a + 1\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a + 1;\n  output x;\nend\n",
     "Nothing: output.c holds the functions recorded before the error; a function cut "
     "off before its output line keeps its parameters and variables but no statement."},
    {DiagnosticKind::stack_overflow,
     "The source nests deeper than the parser's stack holds: thousands of '(' inside one "
     "another. The parse stops at the token that would overflow it.",
     "", "",
     "Nothing: output.c holds the functions recorded before it."},
    {DiagnosticKind::translation_limit,
     "The source overflows one of the translator's tables: too many functions, a name "
     "or a statement too long, too many texts. The message names the table and its "
     "capacity.",
     "", "",
     "Nothing is translated: output.c is left as it was and the exit status is 2. Split "
     "the function or shorten the name."},
    {DiagnosticKind::scanner_failure,
     "The source could not be read to its end: a read failed.",
     "", "",
     "Nothing is translated: output.c is left as it was and the exit status is 2."},
    {DiagnosticKind::out_of_memory,
     "Memory ran out while the source was read or translated.",
     "", "",
     "Nothing is translated: output.c is left as it was and the exit status is 2."},
    {DiagnosticKind::undeclared_in_assignment,
     "A name is assigned to that is neither a parameter nor a variable of the function. "
     "Every variable is declared in the function's one var list.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  y = a;\n  x = y;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x, y;\n  y = a;\n  x = y;\n  output x;\nend\n",
     "The name is declared as a variable of the function, and a comment before the "
     "statement in output.c says so; later uses of it are not reported."},
    {DiagnosticKind::undeclared_in_expression,
     "A name is read that is neither a parameter nor a variable of the function: a "
     "misspelt name, or a variable left out of the var list.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x, total;\n  total = a;\n  x = totl + 1;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x, total;\n  total = a;\n  x = total + 1;\n  output x;\nend\n",
     "The name is declared as a variable of the function and a comment marks it; a name "
     "in scope that it resembles is suggested."},
    {DiagnosticKind::undeclared_in_call,
     "A call's argument is a name that is neither a parameter nor a variable of the "
     "function.",
     "main function = f;\nfunction twice ( input n )\nbegin\n  var r;\n  r = n + n;\n  output r;\nend\n"
     "function f ( input a )\nbegin\n  var x;\n  x = twice(b);\n  output x;\nend\n",
     "main function = f;\nfunction twice ( input n )\nbegin\n  var r;\n  r = n + n;\n  output r;\nend\n"
     "function f ( input a )\nbegin\n  var x;\n  x = twice(a);\n  output x;\nend\n",
     "The name is declared as a variable of the function and a comment marks it."},
    {DiagnosticKind::undeclared_function,
     "A call names no function defined before it with as many parameters as the call has "
     "arguments. A function can call itself and the functions defined above it.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = twice(a);\n  output x;\nend\n"
     "function twice ( input n )\nbegin\n  var r;\n  r = n + n;\n  output r;\nend\n",
     "main function = f;\nfunction twice ( input n )\nbegin\n  var r;\n  r = n + n;\n  output r;\nend\n"
     "function f ( input a )\nbegin\n  var x;\n  x = twice(a);\n  output x;\nend\n",
     "The call becomes 0, with a comment; a note says where a function of that name is "
     "defined, or which one it resembles."},
    {DiagnosticKind::function_redeclared,
     "Two functions have the same name. Each function needs a name of its own.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n"
     "function f ( input b )\nbegin\n  var y;\n  y = b;\n  output y;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n"
     "function g ( input b )\nbegin\n  var y;\n  y = b;\n  output y;\nend\n",
     "The second definition joins the first: its parameters, variables and statements "
     "are added to it, and its output replaces the first one's."},
    {DiagnosticKind::output_not_declared,
     "The name after output is neither a parameter nor a variable of the function.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output y;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n",
     "The function returns 0."},
    {DiagnosticKind::variable_is_parameter,
     "A variable has the name of one of the function's parameters.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var a;\n  a = a + 1;\n  output a;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var b;\n  b = a + 1;\n  output b;\nend\n",
     "The variable is not declared: the name is the parameter's."},
    {DiagnosticKind::too_many_parameters,
     "A function has more parameters than the function table holds for one.",
     "", "",
     "The first ones of the source are dropped, so that the table's number remain."},
    {DiagnosticKind::too_many_variables,
     "A function has more variables than the function table holds for one.",
     "", "",
     "The first ones of the source are dropped, so that the table's number remain."},
    {DiagnosticKind::too_many_statements,
     "A function has more statements than the function table holds for one, the "
     "statements inside its loops included.",
     "", "",
     "The first ones of the source are dropped, so that the table's number remain; split "
     "the function."},
    {DiagnosticKind::isolated_expression,
     "An expression stands alone as a statement, so its value goes nowhere: an "
     "assignment that lost its name and '=', or a call whose result is not kept.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  x + 1;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  x = x + 1;\n  output x;\nend\n",
     "The statement is commented out in output.c, so it is never evaluated."},
    {DiagnosticKind::invalid_assignment,
     "An assignment is written with '=='. An assignment takes one '='.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x == a;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n",
     "It is read as '=' and a comment line before it says so."},
    {DiagnosticKind::c_keyword,
     "A name is a keyword of C; the C compiler will reject the program.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var int;\n  int = a;\n  output int;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var n;\n  n = a;\n  output n;\nend\n",
     "Nothing: rename it."},
    {DiagnosticKind::c_wrapper_name,
     "A name is one that the generated C main uses (argc, argv, atoi, printf, main); the C "
     "compiler will reject the program, or it will call the wrong function.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var argc;\n  argc = a;\n  output argc;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var count;\n  count = a;\n  output count;\nend\n",
     "Nothing: rename it."},
    {DiagnosticKind::c_library_function,
     "A function has the name of a function of the C library; the C compiler will reject "
     "the definition, or calls will reach the library's.",
     "main function = abs;\nfunction abs ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n",
     "Nothing: rename it."},
    {DiagnosticKind::parameter_declared_twice,
     "Two parameters of one function have the same name; C will reject the second.",
     "main function = f;\nfunction f ( input a, a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a, b )\nbegin\n  var x;\n  x = a + b;\n  output x;\nend\n",
     "Nothing: both are declared in C."},
    {DiagnosticKind::variable_declared_twice,
     "The var list names a variable twice; C will reject the second declaration.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x, x;\n  x = a;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n",
     "Nothing: both are declared in C."},
    {DiagnosticKind::comment_in_isolated_expression,
     "An isolated expression holds a repair's comment (an undeclared name, a call made "
     "0); commenting the expression out puts one C comment inside another, which C "
     "does not allow.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  y + 1;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x, y;\n  x = a;\n  y = x + 1;\n  output x;\nend\n",
     "Nothing beyond the isolated expression's own repair."},
    {DiagnosticKind::doubled_assignment_undeclared,
     "An assignment written with '==' names a variable that is not declared; it stays "
     "undeclared, and C will reject the program.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  y == a;\n  x = a;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x, y;\n  y = a;\n  x = y;\n  output x;\nend\n",
     "'==' is read as '=', but the name is not declared."},
    {DiagnosticKind::main_never_defined,
     "The first line names a main function that the source never defines; the program "
     "does nothing.",
     "main function = g;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n",
     "Nothing."},
    {DiagnosticKind::uninitialized,
     "A variable is read where no assignment can have set it: its value is whatever the "
     "memory held.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x, total;\n  x = a + total;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x, total;\n  total = 0;\n  x = a + total;\n  output x;\nend\n",
     "Nothing."},
    {DiagnosticKind::maybe_uninitialized,
     "A variable is read where some path, through a loop that may run no time or reads it "
     "before it assigns it, reaches it without an assignment.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x, i;\n  i = 0;\n"
     "  while (i < a) do begin x = i; i = i + 1; end;\n  output x;\nend\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x, i;\n  i = 0;\n  x = 0;\n"
     "  while (i < a) do begin x = i; i = i + 1; end;\n  output x;\nend\n",
     "Nothing."},
    {DiagnosticKind::end_byte,
     "A NUL, or a byte above 127 (a letter with an accent, a symbol), ends the source "
     "while bytes follow it: names and keywords are ASCII letters and digits.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n\xc3\xa9\n",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n",
     "The source is read up to that byte."},
    {DiagnosticKind::called_before_definition,
     "A call names a function defined further down: a function can call only itself and "
     "the functions defined above it. It comes with the call's undeclared-function report.",
     "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = twice(a);\n  output x;\nend\n"
     "function twice ( input n )\nbegin\n  var r;\n  r = n + n;\n  output r;\nend\n",
     "main function = f;\nfunction twice ( input n )\nbegin\n  var r;\n  r = n + n;\n  output r;\nend\n"
     "function f ( input a )\nbegin\n  var x;\n  x = twice(a);\n  output x;\nend\n",
     "The call becomes 0; move the function above its first caller."},
};
// clang-format on

constexpr bool explanations_in_order() {
  // The lengths are compared first, so the loop below can use one index for both tables without
  // running past the shorter one. A kind added to only one of them already ends the check here.
  if (std::size(kExplanations) != std::size(kDiagnosticKinds)) return false;
  // Position by position, both tables must name the same kind. If the syntax_error and
  // stack_overflow rows changed places here, the sizes would still agree, but i = 0 would meet two
  // different kinds and give false.
  for (size_t i = 0; i < std::size(kExplanations); ++i)
    if (kExplanations[i].kind != kDiagnosticKinds[i].kind) return false;
  return true;
}
// Evaluated while compiling, so a missing, extra or misplaced row stops the build instead of
// showing one kind's text under another's code. A new kind therefore needs its row here at the
// same position as in kDiagnosticKinds. The check covers order and count only: whether an example
// really gives its code is not tested here.
static_assert(explanations_in_order(), "one explanation a kind, in the order of kDiagnosticKinds");

// Folds the ASCII letters 'a' to 'z' alone and does not depend on the locale: 'e' becomes 'E',
// while digits, punctuation and bytes above 127 come back unchanged, whether char is signed or
// not. The cast is there because the arithmetic is done in int.
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares without regard to the case of `name`, so a code typed in small letters is found too.
// Only `name` is folded; `code` is taken as it stands, so a code that held a small letter could
// match nothing.
bool same_code(std::string_view name, std::string_view code) {
  // Besides ruling out a mere prefix, this keeps code[k] in range below, since the loop is bounded
  // by the length of `name` alone.
  if (name.size() != code.size()) return false;
  for (size_t k = 0; k < name.size(); ++k)
    if (upper(name[k]) != code[k]) return false;
  return true;
}

// `text` broken into lines of at most 78 bytes at its blanks.
void append_wrapped(std::string& out, std::string_view text) {
  // Counted in bytes, not in characters on the screen; the two agree as long as the texts are
  // ASCII.
  constexpr size_t kWidth = 78;
  // Bytes already on the current line of `out`, with 0 meaning that nothing stands on it yet. It
  // starts at 0 whatever `out` ends with, so the caller must have ended the previous line.
  size_t column = 0;
  while (!text.empty()) {
    const size_t end = text.find(' ');
    // When no blank is left, `end` is npos and substr takes all the rest, so the last word goes
    // through the same steps as the others.
    const std::string_view word = text.substr(0, end);
    // The 1 is the blank that would join the word to the line. At column 70 a word of 7 bytes
    // still fits, 70 + 1 + 7 = 78, and one of 8 goes to the next line. The test for column > 0
    // keeps a word longer than the width from leaving an empty line before it: such a word is not
    // cut, but stands on a line of its own and exceeds the width.
    if (column > 0 && column + 1 + word.size() > kWidth) {
      out += '\n';
      column = 0;
    } else if (column > 0) {
      // The blank is written before a word, once it is known that the word stays on this line, and
      // not after it. So a line break replaces the blank, and a single blank at the very end of
      // `text` is dropped.
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    // Leaving here is what ends the loop after the last word: npos + 1 wraps around to 0, so
    // remove_prefix would take nothing away and the same word would be appended for ever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  // Ends the last line, so whatever is appended next starts at column 0. An empty `text` gives
  // just this newline.
  out += '\n';
}

// Each line of `text` indented by four blanks, as the examples are shown.
void append_indented(std::string& out, std::string_view text) {
  // Examples end in '\n', so after their last line nothing is left and the loop stops without
  // adding an empty line. "a\nb\n" gives two indented lines; "a\nb" gives the same two, because
  // the newline is written for each line whether or not the text had it.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // An empty line gets no indent, so it carries no trailing blanks.
    out += line.empty() ? "" : "    ";
    // The bytes are copied as they are, without escaping, so the two bytes above 127 in the
    // end_byte example reach `out` raw.
    out += line;
    out += '\n';
    // As in append_wrapped, going on with npos would remove nothing and repeat the last line
    // without end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

// The enumerator's value is the index, so the lookup needs no search, but it holds only while the
// kinds are numbered from 0 in the order of the rows. There is no range check: `kind` must be one
// of the enumerators that has a row. The reference is to a constant table and stays valid for the
// whole run.
const Explanation& explanation_of(DiagnosticKind kind) {
  return kExplanations[static_cast<size_t>(kind)];
}

// Finds a kind from what a user may call it, by its code or by its id, and returns at the first
// row that matches. On failure `kind` is left as it was, so the caller must look at the result
// before using it.
bool kind_named(std::string_view name, DiagnosticKind& kind) {
  for (const DiagnosticKindRow& row : kDiagnosticKinds) {
    // The code matches in either case, the id only when spelt exactly.
    if (same_code(name, row.code) || name == row.id) {
      kind = row.kind;
      return true;
    }
  }
  return false;
}

// Builds the whole text in memory and prints nothing itself: a heading with code and id, the
// meaning, the pair of examples if there is one, then the repair. Each helper ends its last line,
// so the "\n" at the start of a later piece makes an empty line between sections.
std::string explanation_text(DiagnosticKind kind) {
  const DiagnosticKindRow& row = kind_row(kind);
  const Explanation& e = explanation_of(kind);
  std::string out = std::string(row.code) + " (" + std::string(row.id) + ")\n\n";
  append_wrapped(out, e.meaning);
  // Kinds such as stack_overflow have no example, and their two headings are left out with it.
  // Only `wrong` is tested, so a row must fill in both examples or neither, as the rows above do;
  // one with `right` alone would never show it.
  if (!e.wrong.empty()) {
    out += "\nGives it:\n\n";
    append_indented(out, e.wrong);
    out += "\nWritten right:\n\n";
    append_indented(out, e.right);
  }
  out += "\n";
  // The label is joined to the repair before wrapping, so that its 26 bytes count towards the
  // width of the first line. The temporary string lives until the call returns, which is long
  // enough because append_wrapped copies the words into `out`.
  append_wrapped(out, "What the translator does: " + std::string(e.repair));
  return out;
}

}  // namespace vostrel
