// The layout is a function of the tokens alone: each token decides the blank
// before it (nothing, one space, or a line break and the indentation) from
// the token before it and the parenthesis it stands in. So a formatted text
// formats to itself, and since only blanks are written between tokens and
// no two tokens are joined without one where the scanner would merge them,
// it scans to the same tokens.
#include "vostrel/format.h"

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

Paren paren_after(const std::vector<SourceToken>& tokens, size_t i) {
  if (i == 0) return Paren::grouping;
  const int before = tokens[i - 1].code;
  if (before == KW_WHILE) return Paren::condition;
  if (before != ID) return Paren::grouping;
  if (i >= 2 && tokens[i - 2].code == KW_FUNCTION) return Paren::header;
  return Paren::call;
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

void write_token(Layout& layout, const std::vector<SourceToken>& tokens, size_t i) {
  const int code = tokens[i].code;
  if (code == KW_END) --layout.depth;
  if (layout.line_start)
    layout.out.append(static_cast<size_t>(layout.depth * kIndentWidth), ' ');
  else if (code == '(')
    layout.out += paren_after(tokens, i) == Paren::call ? "" : " ";
  else
    layout.out += blank_between(layout, tokens[i - 1].code, code);
  layout.line_start = false;
  layout.out += tokens[i].text;
}

// The line breaks a token ends with; the header's ';' and a function's
// "end" are followed by a blank line when more follows.
void end_token(Layout& layout, const std::vector<SourceToken>& tokens, size_t i) {
  const int code = tokens[i].code;
  const bool more = tokens[i + 1].code != 0;
  switch (code) {
    case '(':
      layout.parens.push_back(paren_after(tokens, i));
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
      if (layout.depth == 0 && more) layout.line_break();
      break;
    case KW_END:
      if (layout.depth > 0) break;  // a loop's: its ';' follows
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

}  // namespace

FormatResult format_source(std::string_view source) {
  const std::vector<SourceToken> tokens = scan_tokens(source);
  SyntaxError error;
  if (!check_syntax(tokens, error)) return refusal(error.message, error.where);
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
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    write_token(layout, tokens, i);
    end_token(layout, tokens, i);
  }
  FormatResult result;
  result.formatted = true;
  result.text = std::move(layout.out);
  if (!result.text.empty() && !layout.line_start) result.text += layout.newline;
  return result;
}

}  // namespace vostrel
