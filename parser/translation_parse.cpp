// The parse of a translation: the engine with the translation's hooks, its
// scanner for the tokens, the rule actions at each reduction and the report
// path for a syntax error, which says what would have fitted.
#include "parser/translation_parse.h"

#include <string>

#include "diagnostics/report.h"
#include "parser/grammar.h"
#include "parser/syntax_report.h"
#include "scanner/scanner.h"
#include "translate/actions.h"
#include "translate/translation.h"

namespace {

using vostrel::DiagnosticKind;

int read_token(void* context) {
  return static_cast<Translation*>(context)->scanner.lex();
}

// The action's construct is what a translation limit inside it points at.
void run_rule_action(void* context, int rule, const SemanticValue* top, const SourceSpan* spans,
                     SemanticValue* result) {
  if (!grammar::kRuleShape.has_action[rule]) return;
  auto& t = *static_cast<Translation*>(context);
  const int length = grammar::kRuleShape.length[rule];
  t.reporter.construct = span_of(spans, length);
  t.reporter.in_construct = true;
  run_action(t, grammar::kRuleShape.action[rule], grammar::kRuleShape.op[rule], length, top, spans,
             result);
  t.reporter.in_construct = false;
}

// The located form names the token the parse stopped at.
void report_syntax(void* context, int result, const SourceSpan& where) {
  auto& t = *static_cast<Translation*>(context);
  const Scanner& s = t.scanner;
  const bool at_end = where.end_offset == where.offset;
  t.reporter.report({result == kParseStackOverflow ? DiagnosticKind::stack_overflow
                                                   : DiagnosticKind::syntax_error,
                     vostrel::Severity::error,
                     parse_result_text(result),
                     at_end ? std::string() : std::string(s.text, static_cast<size_t>(s.leng)),
                     where,
                     {},
                     {}});
}

// A byte that ends the source in its middle is worth a located warning of
// its own: the parse cannot tell it from the real end. Each read lets out
// the reports held since before the token read last.
int read_and_check_token(void* context) {
  auto& t = *static_cast<Translation*>(context);
  t.reporter.token_read();
  const int code = t.scanner.lex();
  const SourceSpan& at = t.scanner.location;
  // A NUL is named as the token the parse stopped at; a byte above 127 ends
  // the source silently.
  if (code <= 0 && at.end_offset > at.offset && t.scanner.text[0] != '\0') report_end_byte(t);
  return code;
}

void explain_syntax(void* context, const SyntaxError& error) {
  report_syntax_error(*static_cast<Translation*>(context), error);
}

// What a recovery leaves in place of the statement it gave up: an empty
// text, in the pool's scratch record, which nothing of a reading keeps.
SemanticValue empty_text(void* context) {
  TextRecord* scratch = &static_cast<Translation*>(context)->texts.records[0];
  scratch->count = 0;
  scratch->text[0] = '\0';
  SemanticValue value{};
  value.text = scratch;
  return value;
}

}  // namespace

int parse(Translation& t, ParseObserver* observer, bool recover) {
  ParseHooks hooks{
      &t,      read_token, &t.scanner.value, &t.scanner.location, run_rule_action, report_syntax,
      nullptr,
  };
  hooks.observer = observer;
  hooks.recover = recover;
  hooks.placeholder = empty_text;
  hooks.stop = &t.reporter.stopped;
  if (t.reporter.listening()) {
    hooks.read_token = read_and_check_token;
    hooks.explain = explain_syntax;
    t.reporter.hold();
  }
  const int result = run_parser(hooks);
  t.reporter.release();
  return result;
}
