// The layout is a function of the tokens and of the rules they stand in: each
// token decides the blank before it (nothing, one space, or a line break and
// the indentation) from the token before it and the parenthesis it stands
// in, and the rule that took a '(', a ';' or an "end" says what it is (a
// header's, a condition's, a call's; the header's ';'; a function's end).
// The tokens and the rules are the translation's own (read_translation).
// Where a translation limit stopped the parse, the tokens it never reduced
// and those after the stop are told by their neighbours alone (the token
// rule), which for a source the grammar accepts gives the same answers. So a
// formatted text formats to itself, and since only blanks are written between
// tokens and no two tokens are joined without one where the scanner would
// merge them, it scans to the same tokens.
#include "vostrel/format.h"

#include <string>
#include <utility>
#include <vector>

#include "library/source_tokens.h"

namespace vostrel {

namespace {

// What a '(' opens: the parameters of a function's header and a loop's
// condition have spaces inside, calls and groupings none.
enum class Paren { header, condition, call, grouping };

constexpr int kIndentWidth = 2;

struct Layout {
  std::string out;
  std::string_view newline = "\n";
  int depth = 0;
  bool line_start = true;
  std::vector<Paren> parens;

  void line_break() {
    out += newline;
    line_start = true;
  }
};

// The rule each token stands in on the right side of, from the tree;
// symbol_count for a token that no reduced rule took.
std::vector<grammar::Symbol> rules_of_tokens(const TranslationReading& reading) {
  std::vector<grammar::Symbol> rules(reading.tokens.size(), grammar::symbol_count);
  const syntax::SyntaxTree& tree = reading.tree;
  std::vector<int32_t> token_of_leaf(static_cast<size_t>(tree.size()), -1);
  int32_t leaves = 0;
  for (int32_t n = 0; n < tree.size(); ++n)
    if (tree.node(n).rule == 0) token_of_leaf[static_cast<size_t>(n)] = leaves++;
  for (int32_t n = 0; n < tree.size(); ++n) {
    const syntax::Node& node = tree.node(n);
    if (node.rule == 0) continue;
    for (int32_t child : tree.children(node))
      if (const int32_t token = token_of_leaf[static_cast<size_t>(child)]; token >= 0)
        rules[static_cast<size_t>(token)] = node.symbol;
  }
  return rules;
}

struct Source {
  const std::vector<SourceToken>& tokens;
  const std::vector<grammar::Symbol>& rules;  // as rules_of_tokens gives them

  bool taken(size_t i) const { return rules[i] != grammar::symbol_count; }
};

// What the '(' at i opens.
Paren paren_at(const Source& source, size_t i) {
  if (source.taken(i)) {
    const grammar::Symbol rule = source.rules[i];
    if (rule == grammar::function_def) return Paren::header;
    if (rule == grammar::while_stmt) return Paren::condition;
    return rule == grammar::call ? Paren::call : Paren::grouping;
  }
  // The token rule: the neighbours tell the same for a grammatical prefix.
  const std::vector<SourceToken>& tokens = source.tokens;
  if (i == 0) return Paren::grouping;
  const int before = tokens[i - 1].code;
  if (before == KW_WHILE) return Paren::condition;
  if (before != ID) return Paren::grouping;
  if (i >= 2 && tokens[i - 2].code == KW_FUNCTION) return Paren::header;
  return Paren::call;
}

// Whether the ';' or the "end" at i is the one of `rule` that stands outside
// every begin and end: the header's ';', a function's "end". The token rule
// tells it by the depth.
bool ends_top_level(const Source& source, size_t i, int depth, grammar::Symbol rule) {
  return source.taken(i) ? source.rules[i] == rule : depth == 0;
}

bool spaced(Paren paren) {
  return paren == Paren::header || paren == Paren::condition;
}

// The blank between two tokens of one line.
const char* blank_between(const Layout& layout, int before, int code) {
  if (code == ',' || code == ';') return "";
  if (code == ')') return spaced(layout.parens.back()) ? " " : "";
  if (before == '(') return spaced(layout.parens.back()) ? " " : "";
  if (before == '=' && code == '=') return "";  // an assignment written "=="
  return " ";
}

void write_token(Layout& layout, const Source& source, size_t i) {
  const std::vector<SourceToken>& tokens = source.tokens;
  const int code = tokens[i].code;
  if (code == KW_END) --layout.depth;
  if (layout.line_start)
    layout.out.append(static_cast<size_t>(layout.depth * kIndentWidth), ' ');
  else if (code == '(')
    layout.out += paren_at(source, i) == Paren::call ? "" : " ";
  else
    layout.out += blank_between(layout, tokens[i - 1].code, code);
  layout.line_start = false;
  layout.out += tokens[i].text;
}

// The line breaks a token ends with; the header's ';' and a function's
// "end" are followed by a blank line when more follows.
void end_token(Layout& layout, const Source& source, size_t i) {
  const int code = source.tokens[i].code;
  const bool more = source.tokens[i + 1].code != 0;
  switch (code) {
    case '(':
      layout.parens.push_back(paren_at(source, i));
      break;
    case ')':
      if (layout.parens.back() == Paren::header) layout.line_break();
      layout.parens.pop_back();
      break;
    case KW_BEGIN:
      ++layout.depth;
      layout.line_break();
      break;
    case KW_DO:
      layout.line_break();
      break;
    case ';':
      layout.line_break();
      if (more && ends_top_level(source, i, layout.depth, grammar::program)) layout.line_break();
      break;
    case KW_END:
      if (!ends_top_level(source, i, layout.depth, grammar::function_def))
        break;  // a loop's: its ';' follows
      layout.line_break();
      if (more) layout.line_break();
      break;
  }
}

FormatResult refusal(std::string message, const SourceSpan& where) {
  FormatResult result;
  result.error = std::move(message);
  result.line = where.line;
  result.column = where.column;
  result.end_line = where.end_line;
  result.end_column = where.end_column;
  return result;
}

// The refusal of a source the grammar does not accept, at the token the
// parse stopped at.
FormatResult refusal_at(int result, const SourceToken& stop) {
  const bool overflow = result == kParseStackOverflow;
  return refusal(std::string(parse_result_text(result)) +
                     (overflow ? ": nesting too deep at " : ": unexpected ") + token_shown(stop),
                 stop.span);
}

}  // namespace

FormatResult format_source(std::string_view source) {
  TranslationReading reading = read_translation(source);
  if (reading.result == kParseError || reading.result == kParseStackOverflow)
    return refusal_at(reading.result, reading.tokens.back());
  std::vector<grammar::Symbol> rules = rules_of_tokens(reading);
  std::vector<SourceToken> tokens = std::move(reading.tokens);
  if (reading.result == kParseStopped) {
    // A translation limit stopped it: the token view reads on from the end
    // of the last token the translation read, and the engine alone, with no
    // actions, says whether the grammar accepts the whole.
    if (!tokens.empty() && tokens.back().code <= 0)
      tokens.pop_back();  // read before an action stopped
    const SourceSpan from = tokens.empty() ? kStartOfSource : end_of(tokens.back().span);
    std::vector<SourceToken> rest = scan_tokens(source, from);
    tokens.insert(tokens.end(), rest.begin(), rest.end());
    rules.resize(tokens.size(), grammar::symbol_count);
    SyntaxError error;
    if (!check_syntax(tokens, error)) return refusal(error.message, error.where);
  }
  const SourceToken& end = tokens.back();
  // What follows a NUL byte or a byte above 127 is no part of the program,
  // yet it is part of the file; formatting would lose it.
  if (!end.text.empty())
    return refusal("cannot format past " + token_shown(end) + ", which ends the source", end.span);
  Layout layout;
  // The source's own line ends: CR LF when its first line ends so.
  const size_t first_newline = source.find('\n');
  if (first_newline != std::string_view::npos && first_newline > 0 &&
      source[first_newline - 1] == '\r')
    layout.newline = "\r\n";
  const Source read{tokens, rules};
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    write_token(layout, read, i);
    end_token(layout, read, i);
  }
  FormatResult result;
  result.formatted = true;
  result.text = std::move(layout.out);
  if (!result.text.empty() && !layout.line_start) result.text += layout.newline;
  return result;
}

}  // namespace vostrel
