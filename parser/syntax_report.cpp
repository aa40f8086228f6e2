#include "parser/syntax_report.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/report.h"
#include "parser/expected_tokens.h"
#include "parser/grammar.h"
#include "scanner/token_rules.h"
#include "scanner/scanner.h"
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
    if (is_keyword(t) && suggestions::close_enough(name, spelling(t)) && expected_tokens::accepts(states, t))
      fitting.push_back(spelling(t));
  return suggestions::closest(name, fitting);
}

struct Misspelt {
  SourceSpan where;
  std::string keyword;
};

// The name the parse took last, among those still on the stack and the one
// shifted last, that resembles a keyword fitting where it stands.
bool find_misspelt_name(const SyntaxError& error, Misspelt& found) {
  bool any = false;
  auto consider = [&](std::string_view name, const SourceSpan& where, size_t depth) {
    if (any && where.offset <= found.where.offset) return;
    std::string keyword = keyword_meant(name, error.states.first(depth));
    if (keyword.empty()) return;
    found = {where, keyword};
    any = true;
  };
  for (size_t k = error.states.size(); k-- > 1;) {
    if (expected_tokens::accessing_symbol(error.states[k]) != grammar::id) continue;
    consider(error.values[k].id, error.spans[k], k);
  }
  if (!error.last_name.empty() && error.last_name_depth > 0 &&
      static_cast<size_t>(error.last_name_depth) <= error.states.size())
    consider(error.last_name, error.last_name_where, static_cast<size_t>(error.last_name_depth));
  return any;
}

void did_you_mean(Diagnostic& d, const SourceSpan& where, const std::string& keyword) {
  d.notes.push_back({"did you mean " + quoted(keyword) + "?", where});
  d.fixes.push_back({where, keyword});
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

// The notes on names: the token itself when it is a name that resembles a
// keyword expected here, else a name read before it.
void add_name_notes(const SyntaxError& error, const std::string& token_keyword, Diagnostic& d) {
  if (!token_keyword.empty()) return did_you_mean(d, error.where, token_keyword);
  Misspelt misspelt;
  if (find_misspelt_name(error, misspelt)) did_you_mean(d, misspelt.where, misspelt.keyword);
}

// The token that ends where `before` ends, as the source spells it: a name,
// a keyword or a number, else the one character there; empty when its line
// is no longer at hand.
std::string token_ending(Translation& t, const SourceSpan& before) {
  if (before.end_column <= 1) return {};
  const SourceSpan last{before.end_offset - 1, before.end_offset, before.end_line,
                        before.end_column - 1, before.end_line,    before.end_column};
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
void expect_after(Translation& t, const SyntaxError& error, Diagnostic& d, int missing) {
  d.expected = terminal_text(missing);
  d.span = end_of(error.spans.back());
  d.after = token_ending(t, error.spans.back());
  d.fixes.push_back({d.span, spelling(missing)});
}

}  // namespace

void report_syntax_error(Translation& t, const SyntaxError& error) {
  // A NUL ends the parse as the end of input does, but is named.
  const bool nul = error.where.end_offset > error.where.offset && t.scanner.text[0] == '\0';
  const bool at_end = error.terminal == grammar::end_of_input && !nul;
  const std::vector<int> expected = alternatives(error);
  const std::string token_keyword = token_meant(t, error, expected);
  Diagnostic d{DiagnosticKind::syntax_error,
               Severity::error,
               "parse error",
               at_end ? std::string() : std::string(token_of(t)),
               error.where,
               {},
               {}};
  const std::vector<std::string> texts = alternative_texts(expected);
  if (token_keyword.empty() && semicolon_missing(error)) {
    expect_after(t, error, d, grammar::semicolon);
  } else if (!texts.empty() && texts.size() <= kMostAlternatives) {
    d.expected = expected_text(texts);
    // What is missing belongs right after the token before, as a ';' does;
    // a misspelling of it is where it stands.
    if (expected_tokens::closes_construct(expected.front()) && error.spans.size() > 1 &&
        token_keyword.empty()) {
      d.span = end_of(error.spans.back());
      if (expected.size() == 1) d.fixes.push_back({d.span, spelling(expected.front())});
    }
  }
  add_name_notes(error, token_keyword, d);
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
