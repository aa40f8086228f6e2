#include "parser/syntax_report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/report.h"
#include "parser/expected_tokens.h"
#include "parser/grammar.h"
#include "scanner/scanner.h"
#include "scanner/token_rules.h"
#include "translate/suggestions.h"
#include "translate/translation.h"

namespace {

using vostrel::Diagnostic;
using vostrel::DiagnosticKind;
using vostrel::quoted;
using vostrel::Severity;

using expected_tokens::terminal_text;

// More alternatives than this make a list nobody reads; the operators count
// as one.
constexpr size_t kMostAlternatives = 4;

// A byte that cannot be shown as it is is named by its value.
std::string byte_text(unsigned char byte) {
  char text[16];
  std::snprintf(text, sizeof text, "byte 0x%02X", byte);
  return text;
}

std::string_view token_of(const Translation& t) {
  return {t.scanner.text, static_cast<size_t>(t.scanner.leng)};
}

// The list of alternatives, the end of input last.
std::vector<int> alternatives(const SyntaxError& error) {
  std::vector<int> all = expected_tokens::acceptable(error.read_states, error.states);
  std::erase(all, static_cast<int>(grammar::end_of_input));
  if (expected_tokens::accepts(error.read_states, grammar::end_of_input))
    all.push_back(grammar::end_of_input);
  return all;
}

// The alternatives as a message names them: the operators of expressions
// are one alternative, "an operator", and the comparisons one, "a
// comparison", at the place of the first of each, so the list does not grow
// with the operators the language has.
std::vector<std::string> alternative_texts(const std::vector<int>& expected) {
  std::vector<std::string> texts;
  bool operators = false;
  bool comparisons = false;
  for (int t : expected) {
    const TokenGroup group = expected_tokens::group_of(t);
    if (group == TokenGroup::arithmetic && std::exchange(operators, true)) continue;
    if (group == TokenGroup::comparison && std::exchange(comparisons, true)) continue;
    texts.push_back(group == TokenGroup::arithmetic   ? "an operator"
                    : group == TokenGroup::comparison ? "a comparison"
                                                      : terminal_text(t));
  }
  return texts;
}

std::string expected_text(const std::vector<std::string>& texts) {
  std::string text;
  for (size_t k = 0; k < texts.size(); ++k) {
    if (k > 0) text += " or ";
    text += texts[k];
  }
  return text;
}

// How a keyword or a punctuation mark is written; empty for a name, a
// number and the end of input.
std::string spelling(int terminal) {
  std::string text = terminal_text(terminal);
  if (text.size() < 2 || text.front() != '\'') return {};
  return text.substr(1, text.size() - 2);
}

bool is_keyword(int terminal) {
  return expected_tokens::group_of(terminal) == TokenGroup::keyword;
}

// The keyword that `name` resembles and that the parser would have taken
// from `states`; empty when there is none.
std::string keyword_meant(std::string_view name, std::span<const int16_t> states) {
  std::vector<std::string> fitting;
  for (int t = 0; t < grammar::kTerminalCount; ++t)
    if (is_keyword(t) && suggestions::close_enough(name, spelling(t)) &&
        expected_tokens::accepts(states, t))
      fitting.push_back(spelling(t));
  return suggestions::closest(name, fitting);
}

struct Misspelt {
  SourceSpan where;
  std::string keyword;
  std::string name;
};

std::string token_ending(Translation& t, const SourceSpan& before);

// The name that a construct on the stack is made of alone (a statement or an
// expression that is one name: `edn;` read as a statement); empty for any
// other.
std::string lone_name(Translation& t, const SourceSpan& span) {
  if (span.line != span.end_line || span.end_offset <= span.offset) return {};
  std::string name = token_ending(t, span);
  const bool whole = static_cast<int64_t>(name.size()) == span.end_offset - span.offset;
  if (!whole || std::isalpha(static_cast<unsigned char>(name[0])) == 0) return {};
  return name;
}

// A statement that is one name, `edn;`, right before the token: the parse
// took it whole and reduced it away, but the keyword it resembles would have
// been taken where the token stands. Its place is read from the line.
bool misspelt_statement(Translation& t, const SyntaxError& error, Misspelt& found) {
  if (error.spans.size() < 2) return false;
  const SourceSpan& before = error.spans.back();
  const SourceSpan last{before.end_offset - 1, before.end_offset, before.end_line,
                        before.end_column - 1, before.end_line,   before.end_column};
  std::string line;
  if (before.end_column <= 1 || !t.scanner.quote_line(last, line)) return false;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  size_t end = std::min(line.size(), static_cast<size_t>(before.end_column - 1));
  if (end == 0 || line[end - 1] != ';') return false;
  --end;
  while (end > 0 && blank(line[end - 1])) --end;
  size_t start = end;
  while (start > 0 && word(line[start - 1])) --start;
  if (start == end || std::isalpha(static_cast<unsigned char>(line[start])) == 0) return false;
  size_t lead = start;
  while (lead > 0 && blank(line[lead - 1])) --lead;
  if (lead > 0 && line[lead - 1] != ';' && !line.substr(0, lead).ends_with("begin")) return false;
  const std::string name = line.substr(start, end - start);
  const std::string keyword = keyword_meant(name, error.read_states);
  if (keyword.empty()) return false;
  const auto back = static_cast<int64_t>(before.end_column - 1 - static_cast<int64_t>(start));
  const int64_t offset = before.end_offset - back;
  const auto length = static_cast<int64_t>(name.size());
  found = {{offset, offset + length, before.end_line, static_cast<int64_t>(start) + 1,
            before.end_line, static_cast<int64_t>(start) + 1 + length},
           keyword,
           name};
  return true;
}

// A statement that is one name, on top of the stack, whose name resembles a
// keyword that could come after the statement's ';' (`outptu x;` as a
// function's first statement, where the output line cannot stand yet).
void statement_then_keyword(const SyntaxError& error, const std::string& name, Misspelt& found,
                            bool& any) {
  if (expected_tokens::accessing_symbol(error.states.back()) != grammar::stmt) return;
  std::vector<int16_t> after(error.states.begin(), error.states.end());
  if (!expected_tokens::advance(after, grammar::semicolon)) return;
  std::string keyword = keyword_meant(name, after);
  if (keyword.empty()) return;
  found = {error.spans.back(), keyword, name};
  any = true;
}

// The name the parse took last, among those still on the stack (alone or as
// the one name of a construct) and the one shifted last, that resembles a
// keyword fitting where it stands.
bool find_misspelt_name(Translation& t, const SyntaxError& error, Misspelt& found) {
  bool any = false;
  auto consider = [&](std::string_view name, const SourceSpan& where, size_t depth) {
    if (any && where.offset <= found.where.offset) return;
    std::string keyword = keyword_meant(name, error.states.first(depth));
    if (keyword.empty()) return;
    found = {where, keyword, std::string(name)};
    any = true;
  };
  for (size_t k = error.states.size(); k-- > 1;) {
    if (expected_tokens::accessing_symbol(error.states[k]) == grammar::id) {
      consider(error.values[k].id, error.spans[k], k);
      continue;
    }
    const std::string name = lone_name(t, error.spans[k]);
    if (name.empty()) continue;
    consider(name, error.spans[k], k);
    if (!any && k + 1 == error.states.size()) statement_then_keyword(error, name, found, any);
  }
  if (!error.last_name.empty() && error.last_name_depth > 0 &&
      static_cast<size_t>(error.last_name_depth) <= error.states.size())
    consider(error.last_name, error.last_name_where, static_cast<size_t>(error.last_name_depth));
  return any;
}

// The keyword expected here that the token, a name, resembles; empty when
// there is none.
std::string token_meant(const Translation& t, const SyntaxError& error,
                        const std::vector<int>& expected) {
  if (error.terminal != grammar::id) return {};
  std::vector<std::string> keywords;
  for (int t : expected)
    if (is_keyword(t)) keywords.push_back(spelling(t));
  return suggestions::closest(token_of(t), keywords);
}

// A misspelt keyword is the cause the error leads with, at the name, with the
// keyword as its fix-it: the token itself when it is a name that resembles a
// keyword expected here, else a name read before it that resembles one that
// would have fitted where it stands.
bool misspelt_keyword(Translation& t, const SyntaxError& error, const std::string& token_keyword,
                      Diagnostic& d) {
  Misspelt misspelt;
  if (!token_keyword.empty())
    misspelt = {error.where, token_keyword, std::string(token_of(t))};
  else if (!find_misspelt_name(t, error, misspelt) && !misspelt_statement(t, error, misspelt))
    return false;
  d.plainly =
      quoted(misspelt.name) + " is not a keyword; did you mean " + quoted(misspelt.keyword) + "?";
  d.span = misspelt.where;
  d.fixes.push_back({misspelt.where, misspelt.keyword});
  return true;
}

// The token that ends where `before` ends, as the source spells it: a name,
// a keyword or a number, else the one character there; empty when its line
// is no longer at hand.
std::string token_ending(Translation& t, const SourceSpan& before) {
  if (before.end_column <= 1) return {};
  const SourceSpan last{before.end_offset - 1, before.end_offset, before.end_line,
                        before.end_column - 1, before.end_line,   before.end_column};
  std::string line;
  const auto stop = static_cast<size_t>(before.end_column - 1);
  if (!t.scanner.quote_line(last, line) || line.size() < stop) return {};
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  size_t start = stop;
  while (start > 0 && word(line[start - 1])) --start;
  if (start == stop) --start;
  return line.substr(start, stop - start);
}

// Whether a ';' is what the statement lacks: the parser could have taken one
// where it read the token, and the token stands on a later line than the
// token before, or would have been taken after the ';' (it starts the next
// statement). A list that could go on with ',' is left to the full list.
bool semicolon_missing(const SyntaxError& error) {
  if (error.spans.size() < 2) return false;
  if (!expected_tokens::accepts(error.read_states, grammar::semicolon)) return false;
  if (error.where.line > error.spans.back().end_line) return true;
  if (expected_tokens::accepts(error.read_states, grammar::comma)) return false;
  std::vector<int16_t> after(error.read_states.begin(), error.read_states.end());
  return expected_tokens::advance(after, grammar::semicolon) &&
         expected_tokens::accepts(after, error.terminal);
}

// The one token that is missing, at the end of the token before, with the
// fix-it that inserts it; "before" the token read when the token before
// cannot be quoted.
bool expect_after(Translation& t, const SyntaxError& error, Diagnostic& d, int missing) {
  d.expected = terminal_text(missing);
  d.span = end_of(error.spans.back());
  d.after = token_ending(t, error.spans.back());
  d.fixes.push_back({d.span, spelling(missing)});
  return true;
}

// A span from the start of `first` to the end of `last`.
SourceSpan joined(const SourceSpan& first, const SourceSpan& last) {
  return {first.offset, last.end_offset, first.line, first.column, last.end_line, last.end_column};
}

// The byte right after `where` on its line; 0 when there is none or the line
// is gone.
char byte_after(Translation& t, const SourceSpan& where) {
  std::string line;
  if (!t.scanner.quote_line(where, line)) return 0;
  const auto at = static_cast<size_t>(where.end_column - 1);
  return at < line.size() ? line[at] : '\0';
}

// Where the parse holds `word` as a name: on the stack, or shifted last.
bool name_held(const SyntaxError& error, std::string_view word, SourceSpan& where) {
  if (error.last_name == word && error.last_name_depth > 0) {
    where = error.last_name_where;
    return true;
  }
  for (size_t k = error.states.size(); k-- > 1;) {
    if (expected_tokens::accessing_symbol(error.states[k]) != grammar::id) continue;
    if (error.values[k].id == nullptr || error.values[k].id != word) continue;
    where = error.spans[k];
    return true;
  }
  return false;
}

// A statement that is one name resembling 'return' (`retrun x;`): the parse
// took the name for the whole statement and stopped at what it returns.
bool return_misspelt(const SyntaxError& error, SourceSpan& where) {
  if (error.states.size() < 2 || error.last_name.empty()) return false;
  if (expected_tokens::accessing_symbol(error.states.back()) != grammar::stmt) return false;
  const SourceSpan& statement = error.spans.back();
  if (statement.offset != error.last_name_where.offset ||
      statement.end_offset != error.last_name_where.end_offset)
    return false;
  if (!suggestions::close_enough(error.last_name, "return")) return false;
  where = statement;
  return true;
}

// What the language does not have, found at the token the parse stopped at
// and said plainly with the way to write it: one error at the offending
// token, its fix-it where one edit mends it. False when the token is none of
// these.
bool said_plainly(Translation& t, const SyntaxError& error, Diagnostic& d) {
  const std::string_view token = token_of(t);
  const bool have_before = error.spans.size() > 1;
  const SourceSpan before = have_before ? error.spans.back() : error.where;
  const std::string previous = have_before ? token_ending(t, before) : std::string();
  const bool adjacent = have_before && before.end_offset == error.where.offset;
  auto say = [&](std::string text, const SourceSpan& at, std::string fix = {}) {
    d.plainly = std::move(text);
    d.span = at;
    if (!fix.empty()) d.fixes.push_back({at, std::move(fix)});
    return true;
  };
  SourceSpan held;
  if (name_held(error, "if", held) || name_held(error, "else", held))
    return say(
        "the language has no 'if' or 'else'; write a 'while' loop whose condition a "
        "flag variable ends, setting the flag to stop it after one pass",
        held);
  if (name_held(error, "return", held) || return_misspelt(error, held))
    return say(
        "the language has no 'return'; a function returns the variable named on its "
        "'output' line: assign the value to that variable",
        held);
  if (error.terminal == grammar::kUndefinedTerminal && token.size() == 1) {
    const char next = byte_after(t, error.where);
    SourceSpan pair = error.where;
    ++pair.end_offset;
    ++pair.end_column;
    switch (token[0]) {
      case '/':
        if (next == '/' || next == '*')
          return say("the language has no comments; remove the comment from the source", pair);
        return say(
            "the language has no division: '/' is no operator; compute a quotient "
            "with a 'while' loop of subtractions",
            error.where);
      case '%':
        return say(
            "the language has no remainder: '%' is no operator; compute it with a "
            "'while' loop of subtractions",
            error.where);
      case ':':
        if (next == '=') return say("an assignment is written '=', not ':='", pair, "=");
        break;
      case '"':
      case '\'':
        return say("the language has no strings or characters; its values are whole numbers",
                   error.where);
      default:
        break;
    }
  }
  if (error.terminal == grammar::kw_var)
    return say(
        "variables are declared once, in the one 'var' list that begins the "
        "function's body, before its first statement",
        error.where);
  if (error.terminal == grammar::assign && previous == "=" && adjacent)
    return say("a loop condition tests equality with a single '='", joined(before, error.where),
               "=");
  if (error.terminal == grammar::semicolon && previous == "end" &&
      expected_tokens::accepts(error.read_states, grammar::kw_function)) {
    SourceSpan end = before;
    end.offset = before.end_offset - 3;
    end.line = before.end_line;
    end.column = before.end_column - 3;
    return say("no ';' follows a function's final 'end'", joined(end, error.where), "end");
  }
  const bool operand_expected = expected_tokens::accepts(error.read_states, grammar::num);
  if (error.terminal == grammar::minus && operand_expected)
    return say("the language has no unary minus; subtract from 0", error.where, "0 -");
  const bool in_arguments = expected_tokens::accepts(error.read_states, grammar::comma) &&
                            expected_tokens::accepts(error.read_states, grammar::rparen);
  const TokenGroup group = expected_tokens::group_of(error.terminal);
  if (in_arguments && (group == TokenGroup::arithmetic || error.terminal == grammar::lparen))
    return say(
        "a call's arguments are names and numbers; assign the expression to a "
        "variable first and pass the variable",
        error.where);
  return false;
}

// A 'do' or 'begin' that a loop lacks: the one keyword the parser could take.
bool keyword_missing(Translation& t, const SyntaxError& error, const std::vector<int>& expected,
                     Diagnostic& d) {
  if (expected.size() != 1 || error.spans.size() < 2) return false;
  if (expected.front() != grammar::kw_do && expected.front() != grammar::kw_begin) return false;
  expect_after(t, error, d, expected.front());
  // A keyword needs a blank before it, where a ';' does not.
  // (one character by iterator: GCC 12 at -O2 misreads an insert of a text
  // at 0 as an overlapping copy, -Wrestrict)
  std::string& replacement = d.fixes.back().replacement;
  replacement.insert(replacement.begin(), ' ');
  return true;
}

}  // namespace

// The cause first: what the language does not have, a misspelt keyword, a
// missing ';' or 'do' or 'begin'; else what the parser could have taken.
void report_syntax_error(Translation& t, const SyntaxError& error) {
  // A NUL ends the parse as the end of input does, but is named.
  const bool nul = error.where.end_offset > error.where.offset && t.scanner.text[0] == '\0';
  const bool at_end = error.terminal == grammar::end_of_input && !nul;
  const std::vector<int> expected = alternatives(error);
  Diagnostic d{DiagnosticKind::syntax_error,
               Severity::error,
               "parse error",
               at_end ? std::string() : std::string(token_of(t)),
               error.where,
               {},
               {}};
  const bool cause = said_plainly(t, error, d) ||
                     misspelt_keyword(t, error, token_meant(t, error, expected), d) ||
                     (semicolon_missing(error) && expect_after(t, error, d, grammar::semicolon)) ||
                     keyword_missing(t, error, expected, d);
  const std::vector<std::string> texts = alternative_texts(expected);
  if (!cause && !texts.empty() && texts.size() <= kMostAlternatives) {
    d.expected = expected_text(texts);
    // What is missing belongs right after the token before, as a ';' does.
    if (expected_tokens::closes_construct(expected.front()) && error.spans.size() > 1) {
      d.span = end_of(error.spans.back());
      if (expected.size() == 1) d.fixes.push_back({d.span, spelling(expected.front())});
    }
  }
  // A cause before the token is a name the parse took (a misspelt keyword,
  // a 'return'): the repairs it made at that name came from the mistake the
  // error names.
  if (d.span.offset < error.where.offset) t.reporter.fold_into(d);
  t.reporter.report(std::move(d));
}

void report_end_byte(Translation& t) {
  const SourceSpan where = t.scanner.location;
  const std::string token(token_of(t));
  const auto byte = static_cast<unsigned char>(token.empty() ? 0 : token[0]);
  const int64_t after = t.scanner.bytes_after(where);
  if (after == 0) return;
  std::string rest = after < 0    ? "the bytes after it are not read"
                     : after == 1 ? "the 1 byte after it is not read"
                                  : "the " + std::to_string(after) + " bytes after it are not read";
  std::string note = byte == 0 ? "a NUL byte is read as the end of the source"
                               : "a byte above 127 is read as the end of the source; names and "
                                 "keywords are ASCII letters and digits";
  t.reporter.report(Diagnostic{DiagnosticKind::end_byte,
                               Severity::warning,
                               byte_text(byte) + " ends the source here; " + rest,
                               {},
                               where,
                               {{std::move(note), where}},
                               {}});
}
