/*
 * Collects the language's words and symbols from two constant sources, the token rows and the
 * grammar's rules. The rows give the spellings by group, while the grammar tells what part a token
 * plays, such as which keywords occur only within statements or which token follows a called name.
 * read_language_words puts these together, checks that the readings it depends on were found, and
 * only then copies the patterns. Last it runs prefixes of the fixed tokens through the token
 * automaton to find those that are no token themselves. The helpers report a missing spelling as
 * an empty string.
 */
#include "construction/language_words.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "parser/grammar.h"

namespace words {
namespace {

bool is_fixed(const TokenRule& row) {
  return row.action == RuleAction::return_token;
}

// The first row with the action wins; null means there is none, which the caller must test before
// use.
const TokenRule* row_of_action(RuleAction action) {
  for (const TokenRule& row : kTokenRules)
    if (row.action == action) return &row;
  return nullptr;
}

// The right sides of relop's rules, in rule order.
std::vector<std::string> relations() {
  std::vector<std::string> found;
  // Only rules with a single symbol on the right count, and a symbol without a fixed spelling is
  // passed over.
  for (const grammar::RuleRow& rule : grammar::kRules)
    if (rule.lhs == grammar::relop && grammar::rhs_length(rule) == 1)
      if (std::string s = spelling_of_terminal(rule.rhs[0]); !s.empty()) found.push_back(s);
  return found;
}

// The nonterminals that derive from a statement, the statement included.
std::vector<bool> statement_symbols() {
  std::vector<bool> inside(grammar::kSymbolCount, false);
  inside[grammar::stmt] = true;
  // Passes repeat because a rule may stand in the table before the one that brings its left side
  // in. The set only grows, so the loop ends when a pass adds nothing.
  for (bool grew = true; grew;) {
    grew = false;
    for (const grammar::RuleRow& rule : grammar::kRules) {
      if (!inside[rule.lhs]) continue;
      for (int k = 0; k < grammar::rhs_length(rule); ++k)
        if (rule.rhs[k] >= grammar::kTerminalCount && !inside[rule.rhs[k]])
          inside[rule.rhs[k]] = grew = true;
    }
  }
  return inside;
}

// The keywords that stand in some rule and only in the rules of statements:
// those of the loop, not the "begin" and "end" a function shares with it.
std::vector<std::string> control_words() {
  const std::vector<bool> inside = statement_symbols();
  std::vector<std::string> found;
  for (const std::string& keyword : spellings(TokenGroup::keyword)) {
    bool in_statement = false, elsewhere = false;
    for (const grammar::RuleRow& rule : grammar::kRules)
      for (int k = 0; k < grammar::rhs_length(rule); ++k)
        if (spelling_of_terminal(rule.rhs[k]) == keyword)
          (inside[rule.lhs] ? in_statement : elsewhere) = true;
    if (in_statement && !elsewhere) found.push_back(keyword);
  }
  return found;
}

// The fixed token beside `known` in the first rule of `lhs` that holds it
// first (the token after it) or second (the token before it): the keyword
// before a defined function's name, the token after a called one's.
std::string neighbour(grammar::Symbol lhs, grammar::Symbol known, bool known_first) {
  for (const grammar::RuleRow& rule : grammar::kRules) {
    // The length test makes both rhs[0] and rhs[1] valid below. The first rule that matches ends
    // the search, even when its neighbour has no fixed spelling and the result is empty.
    if (rule.lhs != lhs || grammar::rhs_length(rule) < 2) continue;
    if (known_first && rule.rhs[0] == known) return spelling_of_terminal(rule.rhs[1]);
    if (!known_first && rule.rhs[1] == known) return spelling_of_terminal(rule.rhs[0]);
  }
  return "";
}

// Whether the automaton reads `text` as one token of the language, an other
// byte not counted.
bool is_token(std::string_view text) {
  int state = kStartState;
  // The whole text is run through and only the state at its end counts, so a shorter token at its
  // start is not enough. The cast keeps bytes above 127 from becoming negative indexes.
  for (char c : text)
    state = kTokenAutomaton.move(state, kTokenAutomaton.byte_class[static_cast<unsigned char>(c)]);
  const int rule = kTokenAutomaton.accept[state];
  // Accept values count rules from 1, hence the - 1; the two special values are ruled out before
  // they could be used as an index.
  return rule != kNoAccept && rule != kEndOfBufferAccept &&
         kTokenRules[rule - 1].group != TokenGroup::other;
}

ByteSet first_bytes(const Pattern& pattern) {
  ByteSet set;
  // A piece that may be absent lets the next one supply the first byte too. If the first piece
  // repeats any number of times and the second does not, the bytes of both are collected and the
  // loop stops there.
  for (int k = 0; k < pattern.count; ++k) {
    set = set | pattern.pieces[k].bytes;
    if (pattern.pieces[k].repeat != Repeat::any_number) break;
  }
  return set;
}

}  // namespace

std::vector<std::string> spellings(TokenGroup group) {
  std::vector<std::string> found;
  for (const TokenRule& row : kTokenRules)
    if (is_fixed(row) && row.group == group) found.emplace_back(row.shown);
  return found;
}

std::string spelling_of_terminal(int symbol) {
  // Symbol 0, end of input, and nonterminals give an empty string, so callers can pass any symbol
  // of a rule without checking its kind.
  if (symbol <= 0 || symbol >= grammar::kTerminalCount) return "";
  for (const TokenRule& row : kTokenRules)
    if (is_fixed(row) && row.token == grammar::kTerminals[symbol].code) return row.shown;
  return "";
}

// Expects a fresh `w`, because several fields are appended to or united with what they hold. On
// failure `w` is left partly filled.
bool read_language_words(LanguageWords& w) {
  for (const TokenRule& row : kTokenRules) {
    if (is_fixed(row)) w.fixed.emplace_back(row.shown);
    if (row.group != TokenGroup::other) w.token_starts = w.token_starts | first_bytes(row.pattern);
  }
  w.keywords = spellings(TokenGroup::keyword);
  w.control = control_words();
  w.comparisons = spellings(TokenGroup::comparison);
  w.arithmetic = spellings(TokenGroup::arithmetic);
  w.punctuation = spellings(TokenGroup::punctuation);
  w.relations = relations();
  w.assignment = spelling_of_terminal(grammar::assign);
  w.function_keyword = neighbour(grammar::function_def, grammar::id, false);
  w.call_opener = neighbour(grammar::call, grammar::id, true);
  w.brackets = {{spelling_of_terminal(grammar::lparen), spelling_of_terminal(grammar::rparen)},
                {spelling_of_terminal(grammar::kw_begin), spelling_of_terminal(grammar::kw_end)}};
  const TokenRule* layout = row_of_action(RuleAction::skip);
  const TokenRule* identifier = row_of_action(RuleAction::identifier);
  const TokenRule* number = row_of_action(RuleAction::number);
  // Must come before the three rows are dereferenced below.
  if (layout == nullptr || identifier == nullptr || number == nullptr || w.assignment.empty() ||
      w.function_keyword.empty() || w.call_opener.empty()) {
    std::fprintf(stderr,
                 "gen_tokens: the rows lack a reading: layout, identifier and number rows, the "
                 "assignment, a function_def rule that starts 'keyword id', a call rule that "
                 "starts 'id token'\n");
    return false;
  }
  w.layout = layout->pattern;
  w.identifier = identifier->pattern;
  w.number = number->pattern;
  for (int k = 0; k < w.identifier.count; ++k)
    w.word_bytes = w.word_bytes | w.identifier.pieces[k].bytes;
  for (const std::string& s : w.fixed)
    for (size_t n = 1; n < s.size(); ++n) {
      const std::string prefix = s.substr(0, n);
      if (is_token(prefix)) continue;
      auto at =
          std::ranges::find_if(w.lone_prefixes, [&](const auto& p) { return p.first == prefix; });
      // The iterator is taken from insert because the insertion may move the elements. Tokens that
      // share a prefix collect their rests in the same entry.
      if (at == w.lone_prefixes.end()) at = w.lone_prefixes.insert(at, {prefix, {}});
      at->second.push_back(s.substr(n));
    }
  return true;
}

}  // namespace words
