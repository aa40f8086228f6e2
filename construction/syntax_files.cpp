/*
 * Turns the words of the language into four editor files, each built as one string. Helpers make
 * the parts: byte sets become bracket expressions, fixed spellings become escaped literals and
 * token patterns become repeated brackets, in the dialect asked for. The file writers then set
 * these parts into fixed templates. A regular expression is first built as plain text and quoted
 * by json_string only when it goes into JSON, so its backslashes are doubled there once and stay
 * single in the Vim file. The writers share no state and can be called in any order.
 */
#include "construction/syntax_files.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "parser/grammar.h"

namespace words {
namespace {

using Strings = std::vector<std::string>;

Strings joined(const Strings& a, const Strings& b) {
  Strings all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

// The separator is added only once there is text before it, so "a" and "b" with ", " give "a, b",
// and no items give an empty string.
std::string join(const Strings& items, std::string_view between) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : std::string(between)) + item;
  return text;
}

// The longest spelling first, so that ">=" is tried before ">".
Strings longest_first(Strings items) {
  // A stable sort keeps spellings of equal length in the order they came in, so the same words
  // give the same files.
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return items;
}

// The order of the kept items is unchanged, which punctuation_rules needs for its order of first
// appearance.
Strings without(const Strings& items, const Strings& left_out) {
  Strings kept;
  for (const std::string& s : items)
    if (std::ranges::find(left_out, s) == left_out.end()) kept.push_back(s);
  return kept;
}

// ---------------------------------------------------------------------------
// Regular expressions, in the two dialects: Oniguruma's (TextMate) and Vim's.

enum class Dialect { oniguruma, vim };

// Expects 0 to 255, which makes two hex digits: 127 gives \x7f.
std::string hex_byte(int b) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", b);
  return text;
}

// One byte inside a bracket expression.
std::string class_byte(int b) {
  if (b == '\t') return "\\t";
  if (b == '\n') return "\\n";
  // These five can have a meaning of their own inside a bracket expression, so they are escaped
  // before the test for printable bytes would let them through bare.
  if (b == '\\' || b == ']' || b == '[' || b == '^' || b == '-') return std::string("\\") + char(b);
  if (b > 32 && b < 127) return std::string(1, char(b));
  if (b == ' ') return " ";
  return hex_byte(b);
}

// A bracket expression, runs of three or more bytes as ranges.
std::string bracket(const ByteSet& bytes, bool negated) {
  std::string text = negated ? "[^" : "[";
  for (int b = 0; b < 256;) {
    if (!bytes.has(b)) {
      ++b;
      continue;
    }
    int last = b;
    while (last + 1 < 256 && bytes.has(last + 1)) ++last;
    // A range for two bytes would be longer than the bytes themselves: a and b give ab, while a, b
    // and c give a-c.
    if (last - b >= 2)
      text += class_byte(b) + "-" + class_byte(last);
    else
      for (int k = b; k <= last; ++k) text += class_byte(k);
    b = last + 1;
  }
  return text + "]";
}

// A fixed spelling as a regular expression of its own bytes; Vim's is taken
// in its very-nomagic mode (\V), where only the backslash is special.
std::string literal_text(std::string_view spelling, Dialect dialect) {
  std::string text;
  for (char c : spelling) {
    // The dialects differ on what a backslash does: a plus sign must become \+ for Oniguruma to
    // match it literally, but stays + after Vim's \V, where \+ would be a repeat.
    const bool special = dialect == Dialect::vim ? c == '\\'
                                                 : std::string_view("\\^$.|?*+()[]{}").find(c) !=
                                                       std::string_view::npos;
    if (special) text += '\\';
    text += c;
  }
  return text;
}

// Both dialects take the first alternative that matches, hence the sorting. An empty list gives an
// empty expression, which matches anywhere, so a caller whose list may be empty has to test for
// that.
std::string alternatives(const Strings& spellings, Dialect dialect) {
  Strings parts;
  for (const std::string& s : longest_first(spellings)) parts.push_back(literal_text(s, dialect));
  return join(parts, dialect == Dialect::vim ? "\\|" : "|");
}

std::string pattern_text(const Pattern& pattern, Dialect dialect) {
  std::string text;
  // Only the first count pieces are read. A piece of digits repeated one_or_more gives [0-9]+ for
  // Oniguruma and [0-9]\+ for Vim, whose default mode takes a bare + literally; the star is the
  // same in both.
  for (int k = 0; k < pattern.count; ++k) {
    text += bracket(pattern.pieces[k].bytes, false);
    switch (pattern.pieces[k].repeat) {
      case Repeat::once:
        break;
      case Repeat::one_or_more:
        text += dialect == Dialect::vim ? "\\+" : "+";
        break;
      case Repeat::any_number:
        text += "*";
        break;
    }
  }
  return text;
}

// The layout bytes within a line: what may stand between a name and what
// follows it on the same line.
ByteSet blanks(const LanguageWords& w) {
  ByteSet set;
  for (int k = 0; k < w.layout.count; ++k) set = set | w.layout.pieces[k].bytes;
  // Removed after the union, so the newline stays out whichever piece of the layout brought it in.
  return set & ~bytes_of("\n");
}

// ---------------------------------------------------------------------------
// The ES module.

void add_list(std::string& out, const char* name, const Strings& items, const char* comment) {
  out += std::string("  // ") + comment + "\n  " + name + ": [";
  for (size_t k = 0; k < items.size(); ++k) {
    out += k ? ", \"" : "\"";
    // Quotes and backslashes are the only characters escaped, so the items must hold no line
    // breaks or other control characters.
    for (char c : items[k])
      out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    out += "\"";
  }
  out += "],\n";
}

// ---------------------------------------------------------------------------
// The TextMate grammar: JSON, its regular expressions in Oniguruma's dialect.

std::string json_string(std::string_view text) {
  // JSON allows no raw control characters in a string and none are escaped here, so the text must
  // be free of them. Bracket expressions are, since class_byte writes tabs, newlines and other
  // unprintable bytes as escapes. The expression \+ comes out as \\+.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// ["a", "b"], built by appending: gcc 12 at -O2 warns falsely (-Wrestrict)
// inside "[" + std::string.
std::string json_pair(std::string_view a, std::string_view b) {
  std::string out = "[";
  out += json_string(a);
  out += ", ";
  out += json_string(b);
  out += "]";
  return out;
}

// Both arguments are quoted here, so they are passed as plain text; quoting them beforehand would
// double their backslashes twice.
std::string match_rule(std::string_view regex, std::string_view scope) {
  return "{ \"match\": " + json_string(regex) + ", \"name\": " + json_string(scope) + " }";
}

// How the editor classes each punctuation token, by its terminal; a token
// that has no row here is shown as punctuation of no particular kind.
struct PunctuationScope {
  grammar::Symbol terminal;
  const char* scope;
};
// Rows name terminals, and their spellings are looked up when searched, so a token can change its
// spelling without a change here.
constexpr PunctuationScope kPunctuationScopes[] = {
    {grammar::semicolon, "punctuation.terminator.statement.vostrel"},
    {grammar::comma, "punctuation.separator.comma.vostrel"},
    {grammar::lparen, "punctuation.parenthesis.vostrel"},
    {grammar::rparen, "punctuation.parenthesis.vostrel"},
};

const char* punctuation_scope(const std::string& spelling) {
  for (const PunctuationScope& row : kPunctuationScopes)
    if (spelling_of_terminal(row.terminal) == spelling) return row.scope;
  return "punctuation.other.vostrel";
}

// The punctuation rules, one per scope, in the order of first appearance.
Strings punctuation_rules(const LanguageWords& w) {
  std::vector<std::pair<std::string, Strings>> by_scope;
  // The assignment sign is left out because it has a rule of its own among the operators.
  for (const std::string& s : without(w.punctuation, {w.assignment})) {
    const std::string scope = punctuation_scope(s);
    auto at = std::ranges::find_if(by_scope, [&](const auto& p) { return p.first == scope; });
    // The iterator has to be taken again from insert, since growing the vector may move its
    // elements. A list with a linear search, unlike a map, keeps the scopes in the order they were
    // first met.
    if (at == by_scope.end()) at = by_scope.insert(at, {scope, {}});
    at->second.push_back(s);
  }
  Strings rules;
  for (const auto& [scope, spellings] : by_scope)
    rules.push_back(match_rule(alternatives(spellings, Dialect::oniguruma), scope));
  return rules;
}

std::string rule_list(const Strings& rules) {
  return "[\n        " + join(rules, ",\n        ") + "\n      ]";
}

}  // namespace

std::string es_module(const LanguageWords& w) {
  std::string out =
      "// The words and symbols of the vostrel language, written by gen_tokens from\n"
      "// the token rows and the grammar.\n"
      "export default {\n";
  add_list(out, "fixed", w.fixed, "every token of one fixed spelling, in row order");
  add_list(out, "keywords", w.keywords, "reserved words, lower case only");
  add_list(out, "control", w.control, "the keywords that only statements hold");
  add_list(out, "comparisons", w.comparisons, "the operators of loop conditions");
  add_list(out, "arithmetic", w.arithmetic, "the operators of expressions");
  add_list(out, "assignment", {w.assignment}, "what stands between a name and its new value");
  add_list(out, "punctuation", w.punctuation, "the other characters of the grammar");
  add_list(out, "relations", w.relations, "what a loop condition compares with");
  // Each entry ends in a comma, the last one too, which a JavaScript object literal allows.
  return out + "};\n";
}

// At one position the first pattern in the "patterns" list that matches wins, so their order
// matters. The function header comes before the keywords, which would otherwise take its first
// word alone; calls and keywords come before plain names, which would match the same letters; and
// the invalid rule comes last, for what the others leave.
std::string textmate_grammar(const LanguageWords& w) {
  constexpr Dialect kOnig = Dialect::oniguruma;
  const std::string word = bracket(w.word_bytes, false);
  const std::string name = pattern_text(w.identifier, kOnig);
  const std::string space = bracket(blanks(w), false);
  // A lookahead that fails where a whole keyword stands. The inner test for a word byte lets
  // longer names through: with a keyword "if", the text "if(" is refused as a name but "iffy" is
  // not.
  const std::string not_keyword = "(?!(?:" + alternatives(w.keywords, kOnig) + ")(?!" + word + "))";
  // Opens a group that the user must close, either with end_whole or with a bare parenthesis as
  // the function header does. It is a capturing group, and the header's captures count on it being
  // number 1 and the name number 2.
  const std::string whole = "(?<!" + word + ")(";
  const std::string end_whole = ")(?!" + word + ")";
  Strings keyword_rules;
  // Without this test an empty list would give a rule that matches the empty text between two
  // non-word bytes.
  if (!w.control.empty())
    keyword_rules.push_back(
        match_rule(whole + alternatives(w.control, kOnig) + end_whole, "keyword.control.vostrel"));
  keyword_rules.push_back(
      match_rule(whole + alternatives(without(w.keywords, w.control), kOnig) + end_whole,
                 "keyword.other.vostrel"));
  // Two kinds of error are joined into one rule: a byte that starts no token, and a prefix that
  // lacks its continuation. With the prefix "!" and the rest "=", the second part is !(?!=), which
  // matches a lone "!" but not the one in "!=".
  Strings invalid = {bracket(w.token_starts, true)};
  for (const auto& [prefix, rests] : w.lone_prefixes)
    invalid.push_back(literal_text(prefix, kOnig) + "(?!" + alternatives(rests, kOnig) + ")");
  // clang-format off
  return std::string("{\n") +
      "  \"$schema\": \"https://raw.githubusercontent.com/martinring/tmlanguage/master/tmlanguage.json\",\n"
      "  \"name\": \"vostrel\",\n"
      "  \"comment\": \"Written by gen_tokens from the token rows and the grammar: cmake --build BUILD --target editor_files\",\n"
      "  \"scopeName\": \"source.vostrel\",\n"
      "  \"fileTypes\": [\"src\"],\n"
      "  \"patterns\": [\n"
      "    { \"include\": \"#function-header\" },\n"
      "    { \"include\": \"#call\" },\n"
      "    { \"include\": \"#keyword\" },\n"
      "    { \"include\": \"#name\" },\n"
      "    { \"include\": \"#number\" },\n"
      "    { \"include\": \"#operator\" },\n"
      "    { \"include\": \"#punctuation\" },\n"
      "    { \"include\": \"#invalid\" }\n"
      "  ],\n"
      "  \"repository\": {\n"
      "    \"function-header\": {\n"
      "      \"match\": " + json_string(whole + literal_text(w.function_keyword, kOnig) + ")" + space + "+" + not_keyword + "(" + name + ")") + ",\n"
      "      \"captures\": {\n"
      "        \"1\": { \"name\": \"keyword.other.function.vostrel\" },\n"
      "        \"2\": { \"name\": \"entity.name.function.vostrel\" }\n"
      "      }\n"
      "    },\n"
      "    \"call\": {\n"
      "      \"match\": " + json_string("(?<!" + word + ")" + not_keyword + "(" + name + ")(?=" + space + "*" + literal_text(w.call_opener, kOnig) + ")") + ",\n"
      "      \"captures\": { \"1\": { \"name\": \"entity.name.function.call.vostrel\" } }\n"
      "    },\n"
      "    \"keyword\": {\n"
      "      \"patterns\": " + rule_list(keyword_rules) + "\n"
      "    },\n"
      "    \"name\": " + match_rule(name, "variable.other.vostrel") + ",\n"
      "    \"number\": " + match_rule(pattern_text(w.number, kOnig), "constant.numeric.decimal.vostrel") + ",\n"
      "    \"operator\": {\n"
      "      \"patterns\": " + rule_list({
          match_rule(alternatives(w.comparisons, kOnig), "keyword.operator.comparison.vostrel"),
          match_rule(alternatives(w.arithmetic, kOnig), "keyword.operator.arithmetic.vostrel"),
          match_rule(alternatives({w.assignment}, kOnig), "keyword.operator.assignment.vostrel")}) + "\n"
      "    },\n"
      "    \"punctuation\": {\n"
      "      \"patterns\": " + rule_list(punctuation_rules(w)) + "\n"
      "    },\n"
      "    \"invalid\": " + match_rule(join(invalid, "|"), "invalid.illegal.character.vostrel") + "\n"
      "  }\n"
      "}\n";
  // clang-format on
}

// VS Code's brackets, auto-closing pairs and indentation; its patterns are
// JavaScript's regular expressions, which read these as Oniguruma does.
std::string language_configuration(const LanguageWords& w) {
  constexpr Dialect kOnig = Dialect::oniguruma;
  Strings brackets, closing, surrounding;
  std::string opens, closes;
  for (const auto& [open, close] : w.brackets) {
    brackets.push_back(json_pair(open, close));
    // Whether a pair is made of words or symbols is judged by the first byte of its opener. The
    // cast matters where char is signed: a byte of 128 or more would otherwise be passed as a
    // negative number.
    const bool word = w.word_bytes.has(static_cast<unsigned char>(open[0]));
    if (word) {
      // Only word pairs feed the indentation patterns, and the lookahead keeps them from matching
      // the front of a longer name. The continue below keeps them out of the auto-closing and
      // surrounding pairs, which are for symbols.
      const std::string end = "(?!" + bracket(w.word_bytes, false) + ")";
      opens += (opens.empty() ? "" : "|") + literal_text(open, kOnig) + end;
      closes += (closes.empty() ? "" : "|") + literal_text(close, kOnig) + end;
      continue;
    }
    closing.push_back("{ \"open\": " + json_string(open) + ", \"close\": " + json_string(close) +
                      " }");
    surrounding.push_back(json_pair(open, close));
  }
  // The group opened here is closed after the alternatives are added, so that the line start and
  // the blanks apply to each of them and not just to the first.
  const std::string indent = "^" + bracket(blanks(w), false) + "*(?:";
  return std::string("{\n") +
         "  \"comment\": \"Written by gen_tokens from the token rows and the grammar: cmake "
         "--build "
         "BUILD --target editor_files\",\n"
         "  \"brackets\": [" +
         join(brackets, ", ") + "],\n" + "  \"autoClosingPairs\": [" + join(closing, ", ") +
         "],\n" + "  \"surroundingPairs\": [" + join(surrounding, ", ") + "],\n" +
         "  \"indentationRules\": {\n" +
         "    \"increaseIndentPattern\": " + json_string(indent + opens + ")") + ",\n" +
         "    \"decreaseIndentPattern\": " + json_string(indent + closes + ")") + "\n" + "  },\n" +
         "  \"wordPattern\": " +
         json_string(pattern_text(w.identifier, kOnig) + "|" + pattern_text(w.number, kOnig)) +
         "\n" + "}\n";
}

std::string vim_syntax(const LanguageWords& w) {
  constexpr Dialect kVim = Dialect::vim;
  // iskeyword takes byte ranges as decimal numbers.
  Strings ranges;
  for (int b = 0; b < 256;) {
    if (!w.word_bytes.has(b)) {
      ++b;
      continue;
    }
    int last = b;
    while (last + 1 < 256 && w.word_bytes.has(last + 1)) ++last;
    // The digits give 48-57 and a lone underscore gives 95. Unlike in bracket(), a run of two is
    // written as a range as well.
    ranges.push_back(std::to_string(b) + (last > b ? "-" + std::to_string(last) : ""));
    b = last + 1;
  }
  // The bracket expression has to come first: after a \V, which the prefixes bring in, a bare "["
  // would be an ordinary character. For the same reason their group and lookahead are written with
  // backslashes, so "!" and "=" give \V!\%(=\)\@!.
  Strings error = {bracket(w.token_starts, true)};
  for (const auto& [prefix, rests] : w.lone_prefixes)
    error.push_back("\\V" + literal_text(prefix, kVim) + "\\%(" + alternatives(rests, kVim) +
                    "\\)\\@!");
  std::string out =
      "\" Vim syntax file for the vostrel language, written by gen_tokens from the\n"
      "\" token rows and the grammar: cmake --build BUILD --target editor_files\n"
      "if exists('b:current_syntax')\n"
      "  finish\n"
      "endif\n"
      "\n"
      "syntax iskeyword " +
      join(ranges, ",") + "\n";
  // Vim prefers a syntax keyword to a match at the same place, so the function pattern below needs
  // no test against keywords, as the TextMate one does.
  if (!w.control.empty()) out += "syntax keyword vostrelConditional " + join(w.control, " ") + "\n";
  out += "syntax keyword vostrelKeyword " + join(without(w.keywords, w.control), " ") + "\n";
  out += "syntax match vostrelNumber '\\<" + pattern_text(w.number, kVim) + "\\>'\n";
  // The match ends at \ze, so the blanks and the call opener must follow the name but are not
  // coloured with it. The \V stands after the bracket expression, which needs the default mode.
  out += "syntax match vostrelFunction '\\<" + pattern_text(w.identifier, kVim) + "\\ze" +
         bracket(blanks(w), false) + "*\\V" + literal_text(w.call_opener, kVim) +
         "' contains=NONE\n";
  // The three lists are joined before they are sorted, so a long operator of one is tried ahead of
  // a short one of another. Single quotes delimit the pattern, so no spelling may contain one.
  out += "syntax match vostrelOperator '\\V" +
         alternatives(joined(joined(w.comparisons, w.arithmetic), {w.assignment}), kVim) + "'\n";
  // Of matches that start at the same place Vim takes the one defined last, so this one beats the
  // operators; the lookahead in the prefixes is what keeps it off a complete operator.
  out += "syntax match vostrelError '" + join(error, "\\|") + "'\n";
  out +=
      "\n"
      "highlight default link vostrelConditional Conditional\n"
      "highlight default link vostrelKeyword Keyword\n"
      "highlight default link vostrelNumber Number\n"
      "highlight default link vostrelFunction Function\n"
      "highlight default link vostrelOperator Operator\n"
      "highlight default link vostrelError Error\n"
      "\n"
      "let b:current_syntax = 'vostrel'\n";
  return out;
}

}  // namespace words
