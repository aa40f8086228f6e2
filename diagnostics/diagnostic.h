// A diagnostic as data: what was found, where, and what it concerns. Every
// problem a translation finds is reported once as one of these values; the
// comment on standard output, the located report on standard error, the
// trace's line and the machine-readable forms are all views of it.
//
// The header needs nothing but the standard library: it is installed with
// the package as <vostrel/diagnostic.h> and read by the public API. The copy
// and this file are one header to the compiler: an include guard, not
// #pragma once, which would take them for two.
#ifndef VOSTREL_DIAGNOSTIC_H
#define VOSTREL_DIAGNOSTIC_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

// Where a token or a construct stands in the source. Lines and columns count
// from 1; a column counts bytes, so a tab is one column, as editors that jump
// to FILE:LINE:COLUMN expect. Both are 64-bit: a source streamed through a
// pipe may hold more than 2^31 lines, or a line longer than 2^31 bytes.
// Plain data without initialisers, so that the parse engine's stacks of
// spans cost nothing until they are written.
struct SourceSpan {
  int64_t offset;      // of the first byte, from the start of the source
  int64_t end_offset;  // of the byte after the last one
  int64_t line;        // of the first byte
  int64_t column;      // of the first byte
  int64_t end_line;    // of the byte after the last one
  int64_t end_column;  // of the byte after the last one; equal to column when empty
};

// A runtime error is what a translated program run inside the library
// (--run) did where C's behaviour is undefined; no translation reports one.
enum class Severity : uint8_t { error, warning, note, runtime_error };

// ORDER: the rows of kDiagnosticKinds.
enum class DiagnosticKind : uint8_t {
  // The parse stopped early.
  syntax_error,
  stack_overflow,
  // The translation stopped: nothing is written.
  translation_limit,
  scanner_failure,
  out_of_memory,
  // Repairs: the C program is written with the repair in place.
  undeclared_in_assignment,
  undeclared_in_expression,
  undeclared_in_call,
  undeclared_function,
  function_redeclared,
  output_not_declared,
  variable_is_parameter,
  too_many_parameters,
  too_many_variables,
  too_many_statements,
  isolated_expression,
  invalid_assignment,
  // What C will reject or misread: located reports only.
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
  // A note of its own: a call made before the definition it needed.
  called_before_definition,
};

struct DiagnosticKindRow {
  DiagnosticKind kind;
  std::string_view id;  // stable, for tools: filters, -W names
  // Stable, for people and tools: "V" and four digits, shown after the
  // located message ("[V0101]"), the SARIF rule id, the JSON and language
  // server code, what --explain takes. The first two digits are the family
  // (01 the parse stopped, 02 the translation stopped, 03 a repair, 04 a
  // located-only warning, 05 a note), the last two count within it; a code
  // once given is never given to another kind.
  std::string_view code;
  Severity severity;
  // Written as a C comment on standard output too; the others are reported
  // only where a reader of located reports listens.
  bool commented;
  // Ends the translation: nothing is written after it.
  bool fatal;
  // One sentence: what it means and what is done about it (the SARIF rule's
  // short description).
  std::string_view description;
};

// clang-format off
inline constexpr DiagnosticKindRow kDiagnosticKinds[] = {
    {DiagnosticKind::syntax_error, "syntax-error", "V0101", Severity::error, true, false,
     "The source breaks the grammar; the parse stops there."},
    {DiagnosticKind::stack_overflow, "stack-overflow", "V0102", Severity::error, true, false,
     "The source nests deeper than the parser's stack holds; the parse stops there."},
    {DiagnosticKind::translation_limit, "translation-limit", "V0201", Severity::error, false, true,
     "The source overflows one of the translator's tables; nothing is written."},
    {DiagnosticKind::scanner_failure, "scanner-failure", "V0202", Severity::error, false, true,
     "The source could not be read; nothing is written."},
    {DiagnosticKind::out_of_memory, "out-of-memory", "V0203", Severity::error, false, true,
     "Memory ran out; nothing is written."},
    {DiagnosticKind::undeclared_in_assignment, "undeclared-in-assignment", "V0301", Severity::warning, true, false,
     "A name assigned to is no parameter or variable; it is declared as a variable."},
    {DiagnosticKind::undeclared_in_expression, "undeclared-in-expression", "V0302", Severity::warning, true, false,
     "A name read is no parameter or variable; it is declared as a variable."},
    {DiagnosticKind::undeclared_in_call, "undeclared-in-call", "V0303", Severity::warning, true, false,
     "A call's argument is no parameter or variable; it is declared as a variable."},
    {DiagnosticKind::undeclared_function, "undeclared-function", "V0304", Severity::warning, true, false,
     "No earlier function has this name and number of parameters; the call becomes 0."},
    {DiagnosticKind::function_redeclared, "function-redeclared", "V0305", Severity::warning, true, false,
     "A second function of the same name; its definition joins the first one."},
    {DiagnosticKind::output_not_declared, "output-not-declared", "V0306", Severity::warning, true, false,
     "The output is no parameter or variable; the function returns 0."},
    {DiagnosticKind::variable_is_parameter, "variable-is-parameter", "V0307", Severity::warning, true, false,
     "A variable named like a parameter; the variable is not declared."},
    {DiagnosticKind::too_many_parameters, "too-many-parameters", "V0308", Severity::warning, true, false,
     "More than 100 parameters; the first ones of the source are dropped."},
    {DiagnosticKind::too_many_variables, "too-many-variables", "V0309", Severity::warning, true, false,
     "More than 100 variables; the first ones of the source are dropped."},
    {DiagnosticKind::too_many_statements, "too-many-statements", "V0310", Severity::warning, true, false,
     "More than 100 statements; the first ones of the source are dropped."},
    {DiagnosticKind::isolated_expression, "isolated-expression", "V0311", Severity::warning, true, false,
     "An expression standing alone; it is commented out, so never evaluated."},
    {DiagnosticKind::invalid_assignment, "invalid-assignment", "V0312", Severity::warning, true, false,
     "An assignment written with '=='; read as '='."},
    {DiagnosticKind::c_keyword, "c-keyword", "V0401", Severity::warning, false, false,
     "A name that is a C keyword; C will reject the program."},
    {DiagnosticKind::c_wrapper_name, "c-wrapper-name", "V0402", Severity::warning, false, false,
     "A name that the generated main uses; C will reject the program or call the wrong function."},
    {DiagnosticKind::c_library_function, "c-library-function", "V0403", Severity::warning, false, false,
     "A name of a C library function; C will reject the definition or call the library's."},
    {DiagnosticKind::parameter_declared_twice, "parameter-declared-twice", "V0404", Severity::warning, false, false,
     "A parameter declared twice; C will reject the second declaration."},
    {DiagnosticKind::variable_declared_twice, "variable-declared-twice", "V0405", Severity::warning, false, false,
     "A variable declared twice; C will reject the second declaration."},
    {DiagnosticKind::comment_in_isolated_expression, "comment-in-isolated-expression", "V0406", Severity::warning, false, false,
     "An isolated expression holds a repair comment; its comment nests another."},
    {DiagnosticKind::doubled_assignment_undeclared, "doubled-assignment-undeclared", "V0407", Severity::warning, false, false,
     "A name assigned with '==' is not declared; C will reject the program."},
    {DiagnosticKind::main_never_defined, "main-never-defined", "V0408", Severity::warning, false, false,
     "The header names a main function the source never defines; the program does nothing."},
    {DiagnosticKind::uninitialized, "uninitialized", "V0409", Severity::warning, false, false,
     "A variable is read where no assignment can have reached it."},
    {DiagnosticKind::maybe_uninitialized, "maybe-uninitialized", "V0410", Severity::warning, false, false,
     "A variable is read where some path through a loop has not assigned it."},
    {DiagnosticKind::end_byte, "end-byte", "V0411", Severity::warning, false, false,
     "A NUL or a byte above 127 ends the source while bytes follow it."},
    {DiagnosticKind::called_before_definition, "called-before-definition", "V0501", Severity::note, false, false,
     "A call names a function that is defined only after it."},
};
// clang-format on

constexpr bool diagnostic_kinds_in_order() {
  for (size_t i = 0; i < std::size(kDiagnosticKinds); ++i)
    if (static_cast<size_t>(kDiagnosticKinds[i].kind) != i) return false;
  return true;
}
static_assert(diagnostic_kinds_in_order(), "kDiagnosticKinds out of the DiagnosticKind order");
static_assert(std::size(kDiagnosticKinds) ==
              static_cast<size_t>(DiagnosticKind::called_before_definition) + 1);

constexpr bool diagnostic_codes_well_formed() {
  for (const DiagnosticKindRow& row : kDiagnosticKinds) {
    if (row.code.size() != 5 || row.code[0] != 'V') return false;
    for (char c : row.code.substr(1))
      if (c < '0' || c > '9') return false;
    for (const DiagnosticKindRow& other : kDiagnosticKinds)
      if (&other != &row && other.code == row.code) return false;
  }
  return true;
}
static_assert(diagnostic_codes_well_formed(), "a code is not V and four digits, or is given twice");

constexpr const DiagnosticKindRow& kind_row(DiagnosticKind kind) {
  return kDiagnosticKinds[static_cast<size_t>(kind)];
}

// The warnings that only located reports give have names: the row's id,
// printed after the message as "[-Wid]", by which the command line's -W
// turns each on and off.
constexpr bool is_named_warning(DiagnosticKind kind) {
  return kind_row(kind).severity == Severity::warning && !kind_row(kind).commented;
}

// How a translation reports what it finds: the part of the library's
// Options (which holds these as its own fields) that the report reads as it
// is given.
struct ReportSettings {
  bool strict = false;     // --strict: a repaired problem makes the status 1
  bool quiet = false;      // -q: no comments for standard output
  bool locations = false;  // --locations: located reports in Result::errors
  bool color = false;      // --color: those reports with colour escapes
  // -W: the named warnings (is_named_warning) turned off, and whether the
  // others are errors, which make the status 1.
  std::vector<DiagnosticKind> warnings_off = {};
  bool warnings_as_errors = false;
  // Every diagnostic in Result::diagnostics, the warnings that only located
  // reports show included; false keeps only a fatal one, and spares the
  // checks those warnings need when nothing else asks for them.
  bool all_diagnostics = true;
};

// A note, or a place related to the diagnostic, with its own span.
struct Note {
  std::string message;
  SourceSpan span;
};

// A replacement that would mend the source: the text of `span` becomes
// `replacement`.
struct FixIt {
  SourceSpan span;
  std::string replacement;
};

struct Diagnostic {
  DiagnosticKind kind;
  Severity severity;
  // The message as the translator words it: for a commented kind, exactly
  // the text of the C comment; for a fatal one, the line standard error
  // shows.
  std::string message;
  // The name it concerns, as spelt in the source; for a syntax error, the
  // token the parse stopped at (empty at the end of input).
  std::string name;
  SourceSpan span;
  std::vector<Note> notes;
  std::vector<FixIt> fixes;
  // For a syntax error, what the parser could have taken there, as the
  // located report words it ("';' or '+'"); empty when the alternatives are
  // too many to be worth a list.
  std::string expected = {};
  // For a syntax error whose missing token belongs after the token before
  // the one it stopped at ("expected ';' after 'b'"), that token as spelt.
  std::string after = {};
  // For a syntax error at something the language does not have (a '/', an
  // 'if', a comment), what to write instead, said plainly; it replaces the
  // list of what was expected.
  std::string plainly = {};
};

}  // namespace vostrel

#endif  // VOSTREL_DIAGNOSTIC_H
