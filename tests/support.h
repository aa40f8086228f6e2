// What the tests know about the language and its translation, in one place:
// the tokens read off the token rows (by group, by spelling), the grammar
// rules found by their production, and the fixed fragments of "output.c".
// A test that lists operators, keywords or rules takes them from here, so a
// new row reaches every such list without an edit.
//
// Lookups that find nothing throw std::out_of_range naming what was asked
// for; inside a test body gtest reports that as a failure.
#pragma once

#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "parser/grammar.h"
#include "scanner/token_rules.h"

namespace support {

// ---------------------------------------------------------------------------
// The token rows. Token rules are numbered from 1 in row order, as the
// automaton's accept entries number them.

inline bool is_fixed(const TokenRule& row) {
  return row.action == RuleAction::return_token;
}

// The spellings of the fixed tokens of `group`, in row order.
inline std::vector<std::string> spellings(TokenGroup group) {
  std::vector<std::string> found;
  for (const TokenRule& row : kTokenRules)
    if (is_fixed(row) && row.group == group) found.emplace_back(row.shown);
  return found;
}

inline std::vector<std::string> keywords() {
  return spellings(TokenGroup::keyword);
}
inline std::vector<std::string> comparison_operators() {
  return spellings(TokenGroup::comparison);
}
inline std::vector<std::string> arithmetic_operators() {
  return spellings(TokenGroup::arithmetic);
}

// Every fixed token's spelling, in row order.
inline std::vector<std::string> fixed_spellings() {
  std::vector<std::string> found;
  for (const TokenRule& row : kTokenRules)
    if (is_fixed(row)) found.emplace_back(row.shown);
  return found;
}

// The characters that the scanner returns as their own code: the fixed
// one-character tokens whose code is the character.
inline std::string own_code_characters() {
  std::string found;
  for (const TokenRule& row : kTokenRules) {
    const std::string_view shown = row.shown;
    if (is_fixed(row) && shown.size() == 1 && row.token == static_cast<unsigned char>(shown[0]))
      found += shown[0];
  }
  return found;
}

// The one-character tokens of the punctuation group.
inline std::string punctuation_characters() {
  std::string found;
  for (const std::string& s : spellings(TokenGroup::punctuation))
    if (s.size() == 1) found += s;
  return found;
}

// The number of the token rule shown as `shown`: a fixed token's spelling
// ("while", ">=") or the description of any other row ("identifier").
inline int token_rule(std::string_view shown) {
  for (int r = 0; r < kTokenRuleCount; ++r)
    if (shown == kTokenRules[r].shown) return r + 1;
  throw std::out_of_range("no token row shown as \"" + std::string(shown) + "\"");
}

inline const TokenRule& token_row(std::string_view shown) {
  return kTokenRules[token_rule(shown) - 1];
}

// The grammar's name for the terminal of a token code ("KW_BEGIN", "'+'",
// "ID"); empty for a code that no terminal has.
inline std::string token_name(int code) {
  if (code <= 0) return "";
  const int terminal = grammar::token_class(code);
  if (terminal == grammar::kUndefinedTerminal) return "";
  return grammar::kTerminals[terminal].name;
}

// The spelling of a terminal whose token has a fixed spelling.
inline std::string spelling_of(grammar::Symbol terminal) {
  for (const TokenRule& row : kTokenRules)
    if (is_fixed(row) && row.token == grammar::kTerminals[terminal].code) return row.shown;
  throw std::out_of_range(std::string("no fixed token for ") + grammar::symbol_name(terminal));
}

// ---------------------------------------------------------------------------
// The grammar rows. Rules are numbered from 1 in row order.

// "expr -> expr '+' expr", in the grammar's own symbol names.
inline std::string production_of(int rule) {
  const grammar::RuleRow& row = grammar::kRules[rule - 1];
  std::string text = std::string(grammar::symbol_name(row.lhs)) + " ->";
  for (int k = 0; k < grammar::rhs_length(row); ++k)
    text += std::string(" ") + grammar::symbol_name(row.rhs[k]);
  return text;
}

// The number of the rule with this left side and right side.
inline int rule_of(grammar::Symbol lhs, std::initializer_list<grammar::Symbol> rhs) {
  for (int r = 1; r <= grammar::kRuleCount; ++r) {
    const grammar::RuleRow& row = grammar::kRules[r - 1];
    if (row.lhs != lhs || grammar::rhs_length(row) != static_cast<int>(rhs.size())) continue;
    int k = 0;
    while (k < static_cast<int>(rhs.size()) && row.rhs[k] == rhs.begin()[k]) ++k;
    if (k == static_cast<int>(rhs.size())) return r;
  }
  std::string text = std::string(grammar::symbol_name(lhs)) + " ->";
  for (grammar::Symbol s : rhs) text += std::string(" ") + grammar::symbol_name(s);
  throw std::out_of_range("no rule " + text);
}

// The number of the rule written as production_of writes it, with any
// spacing: "expr -> expr '+' expr", "set_main ->".
inline int rule_of(std::string_view production) {
  std::istringstream words{std::string(production)};
  std::string lhs, arrow, rhs;
  words >> lhs >> arrow;
  if (arrow != "->") throw std::out_of_range("not a production: " + std::string(production));
  std::string normal = lhs + " ->";
  while (words >> rhs) normal += " " + rhs;
  for (int r = 1; r <= grammar::kRuleCount; ++r)
    if (production_of(r) == normal) return r;
  throw std::out_of_range("no rule " + normal);
}

// The rules that take an operator's precedence, in row order.
inline std::vector<int> operator_rules() {
  std::vector<int> found;
  for (int r = 1; r <= grammar::kRuleCount; ++r)
    if (grammar::is_operator_rule(r)) found.push_back(r);
  return found;
}

// The terminals that have a precedence, in symbol order.
inline std::vector<grammar::Symbol> operator_terminals() {
  std::vector<grammar::Symbol> found;
  for (int t = 0; t < grammar::kTerminalCount; ++t)
    if (grammar::is_operator(t)) found.push_back(static_cast<grammar::Symbol>(t));
  return found;
}

// The rules with this left side, in row order.
inline std::vector<int> rules_of(grammar::Symbol lhs) {
  std::vector<int> found;
  for (int r = 1; r <= grammar::kRuleCount; ++r)
    if (grammar::kRules[r - 1].lhs == lhs) found.push_back(r);
  return found;
}

// The action points: the empty rules that stand inside a longer rule so that
// their actions run as soon as the parser reaches them.
inline std::vector<int> action_points() {
  return {rule_of("set_main ->"), rule_of("end_function ->"), rule_of("begin_function ->"),
          rule_of("set_output ->")};
}

// ---------------------------------------------------------------------------
// The fixed parts of "output.c".

// Every "output.c" starts with these bytes.
inline constexpr std::string_view kOutputHeader =
    "/*Output C file translated by YACC\n"
    " *Tarvik Final Project\n"
    " *Quennold Dec 17, 2002\n"
    " */\n\n"
    "#include<stdlib.h>\n"
    "#include<stdio.h>\n";

// The first lines of the wrapper main that ends every "output.c".
inline constexpr std::string_view kWrapperHead =
    "main(argc, argv )\n"
    "int argc; char **argv;\n"
    "{\n"
    "++argv, --argc;  /* skip over program name */\n";

// The whole wrapper main for a main function `name` of `param_count`
// parameters: the file's last bytes.
inline std::string wrapper_main(std::string_view name, int param_count) {
  std::string text(kWrapperHead);
  text += "if ( argc == " + std::to_string(param_count) +
          " )  /* match argument count with main function */\n";
  text += "\tprintf(\"%d\\n\", " + std::string(name) + "(";
  for (int k = 0; k < param_count; ++k)
    text += (k ? ", " : "") + ("atoi(argv[" + std::to_string(k) + "])");
  text += "));\n";
  text += "else\n";
  text += "\tprintf(\"Input Error: argument count does not match to main function " +
          std::string(name) + "\\n\");\n";
  return text + "}";
}

// The wrapper main when no function is named `name`.
inline std::string wrapper_without_main(std::string_view name) {
  return std::string(kWrapperHead) + "/*Error: main function " + std::string(name) +
         " not declared*/\n}";
}

}  // namespace support
