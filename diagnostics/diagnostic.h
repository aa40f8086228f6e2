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
  std::string_view id;  // stable, for tools: rule ids, filters
  Severity severity;
  // Written as a C comment on standard output too; the others are reported
  // only where a reader of located reports listens.
  bool commented;
  // Ends the translation: nothing is written after it.
  bool fatal;
};

// clang-format off
inline constexpr DiagnosticKindRow kDiagnosticKinds[] = {
    {DiagnosticKind::syntax_error, "syntax-error", Severity::error, true, false},
    {DiagnosticKind::stack_overflow, "stack-overflow", Severity::error, true, false},
    {DiagnosticKind::translation_limit, "translation-limit", Severity::error, false, true},
    {DiagnosticKind::scanner_failure, "scanner-failure", Severity::error, false, true},
    {DiagnosticKind::out_of_memory, "out-of-memory", Severity::error, false, true},
    {DiagnosticKind::undeclared_in_assignment, "undeclared-in-assignment", Severity::warning, true, false},
    {DiagnosticKind::undeclared_in_expression, "undeclared-in-expression", Severity::warning, true, false},
    {DiagnosticKind::undeclared_in_call, "undeclared-in-call", Severity::warning, true, false},
    {DiagnosticKind::undeclared_function, "undeclared-function", Severity::warning, true, false},
    {DiagnosticKind::function_redeclared, "function-redeclared", Severity::warning, true, false},
    {DiagnosticKind::output_not_declared, "output-not-declared", Severity::warning, true, false},
    {DiagnosticKind::variable_is_parameter, "variable-is-parameter", Severity::warning, true, false},
    {DiagnosticKind::too_many_parameters, "too-many-parameters", Severity::warning, true, false},
    {DiagnosticKind::too_many_variables, "too-many-variables", Severity::warning, true, false},
    {DiagnosticKind::too_many_statements, "too-many-statements", Severity::warning, true, false},
    {DiagnosticKind::isolated_expression, "isolated-expression", Severity::warning, true, false},
    {DiagnosticKind::invalid_assignment, "invalid-assignment", Severity::warning, true, false},
    {DiagnosticKind::c_keyword, "c-keyword", Severity::warning, false, false},
    {DiagnosticKind::c_wrapper_name, "c-wrapper-name", Severity::warning, false, false},
    {DiagnosticKind::c_library_function, "c-library-function", Severity::warning, false, false},
    {DiagnosticKind::parameter_declared_twice, "parameter-declared-twice", Severity::warning, false, false},
    {DiagnosticKind::variable_declared_twice, "variable-declared-twice", Severity::warning, false, false},
    {DiagnosticKind::comment_in_isolated_expression, "comment-in-isolated-expression", Severity::warning, false, false},
    {DiagnosticKind::doubled_assignment_undeclared, "doubled-assignment-undeclared", Severity::warning, false, false},
    {DiagnosticKind::main_never_defined, "main-never-defined", Severity::warning, false, false},
    {DiagnosticKind::uninitialized, "uninitialized", Severity::warning, false, false},
    {DiagnosticKind::maybe_uninitialized, "maybe-uninitialized", Severity::warning, false, false},
    {DiagnosticKind::end_byte, "end-byte", Severity::warning, false, false},
    {DiagnosticKind::called_before_definition, "called-before-definition", Severity::note, false, false},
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

constexpr const DiagnosticKindRow& kind_row(DiagnosticKind kind) {
  return kDiagnosticKinds[static_cast<size_t>(kind)];
}

// The warnings that only located reports give have names: the row's id,
// printed after the message as "[-Wid]", by which the command line's -W
// turns each on and off.
constexpr bool is_named_warning(DiagnosticKind kind) {
  return kind_row(kind).severity == Severity::warning && !kind_row(kind).commented;
}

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
};

}  // namespace vostrel

#endif  // VOSTREL_DIAGNOSTIC_H
