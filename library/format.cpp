// The layout is a function of the tokens: each token decides the blank
// before it (nothing, one space, or a line break and the indentation) from
// the tokens before it and the parenthesis it stands in, and what a '(', a
// ';' or an "end" is (a header's, a condition's, a call's; the header's ';';
// a function's end) is told by its neighbours: a '(' by the tokens before it,
// a ';' or an "end" by the depth of begin and end it stands at. For a source
// the grammar accepts that is what the rule taking the token says, so a
// formatted text formats to itself, and since only blanks are written
// between tokens and no two tokens are joined without one where the scanner
// would merge them, it scans to the same tokens.
//
// The tokens are read from a stream one at a time (TokenStream) while the
// parse engine, with no actions, takes them; a token is laid out once the
// parse has read the next one, when it is shifted and what follows it is
// known. So nothing is held but the formatted text, the token being read
// and the parse's stacks, and a syntax error ends the reading at the token
// it stops at. Nothing is translated: a translation limit, the
// translation's, does not stop the layout.
#include "vostrel/format.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/located.h"
#include "library/token_stream.h"
#include "parser/engine.h"

namespace vostrel {

namespace {

// What a '(' opens: the parameters of a function's header and a loop's
// condition have spaces inside, calls and groupings none.
enum class Paren { header, condition, call, grouping };

constexpr int kIndentWidth = 2;

struct Layout {
  std::string out;  // with LF line ends; CR LF ones are put in at the end
  int depth = 0;
  bool line_start = true;
  std::vector<Paren> parens;
  int before = 0;       // the code of the token laid out last; 0 before the first
  int before_that = 0;  // and of the one before it

  void line_break() {
    out += '\n';
    line_start = true;
  }
};

// What the '(' about to be laid out opens.
Paren paren_here(const Layout& layout) {
  if (layout.before == KW_WHILE) return Paren::condition;
  if (layout.before != ID) return Paren::grouping;
  return layout.before_that == KW_FUNCTION ? Paren::header : Paren::call;
}

bool spaced(Paren paren) {
  return paren == Paren::header || paren == Paren::condition;
}

// The blank between two tokens of one line.
const char* blank_between(const Layout& layout, int code) {
  if (code == ',' || code == ';') return "";
  if (code == ')') return spaced(layout.parens.back()) ? " " : "";
  if (layout.before == '(') return spaced(layout.parens.back()) ? " " : "";
  if (layout.before == '=' && code == '=') return "";  // an assignment written "=="
  return " ";
}

void write_token(Layout& layout, int code, std::string_view text) {
  if (code == KW_END) --layout.depth;
  if (layout.line_start)
    layout.out.append(static_cast<size_t>(layout.depth * kIndentWidth), ' ');
  else if (code == '(')
    layout.out += paren_here(layout) == Paren::call ? "" : " ";
  else
    layout.out += blank_between(layout, code);
  layout.line_start = false;
  layout.out += text;
}

// The line breaks a token ends with; the header's ';' (the one outside
// every begin and end) and a function's "end" (the one that closes the
// outermost begin) are followed by a blank line when more follows.
void end_token(Layout& layout, int code, bool more) {
  switch (code) {
    case '(':
      layout.parens.push_back(paren_here(layout));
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
      if (more && layout.depth == 0) layout.line_break();
      break;
    case KW_END:
      if (layout.depth != 0) break;  // a loop's: its ';' follows
      layout.line_break();
      if (more) layout.line_break();
      break;
  }
}

void lay_out(Layout& layout, int code, std::string_view text, int next_code) {
  write_token(layout, code, text);
  end_token(layout, code, next_code > 0);
  layout.before_that = layout.before;
  layout.before = code;
}

// The parse over the stream: each token read lays out the one before it,
// which the parse has shifted by then.
struct Run {
  explicit Run(TokenStream& stream) : tokens(stream) {}

  TokenStream& tokens;
  Layout layout;
  int code = 0;  // the token read last, kept whole: the stream moves on
  std::string text;
  SourceSpan span = kStartOfSource;
  bool read_any = false;
  SemanticValue value{};
};

int read_token(void* context) {
  Run& run = *static_cast<Run*>(context);
  const SourceToken token = run.tokens.next();
  if (run.read_any) lay_out(run.layout, run.code, run.text, token.code);
  run.read_any = true;
  run.code = token.code;
  run.text.assign(token.text);
  run.span = token.span;
  return token.code;
}

void no_action(void*, int, const SemanticValue*, const SourceSpan*, SemanticValue*) {}

// The refusal names the token the parse stopped at, the one read last.
void report(void*, int, const SourceSpan&) {}

// "'x'" for a token, "end of input" for the end, as the located reports name them.
std::string shown(const Run& run) {
  return run.text.empty() ? "end of input" : quoted(run.text);
}

FormatResult refusal(std::string message, const SourceSpan& where, TokenStream& tokens) {
  FormatResult result;
  result.error = std::move(message);
  result.line = where.line;
  result.column = where.column;
  result.end_line = where.end_line;
  result.end_column = where.end_column;
  result.quoted_line = tokens.current_line();
  result.read_error = tokens.read_error();
  return result;
}

// LF line ends made CR LF, in place from the end.
void make_crlf(std::string& text) {
  size_t size = text.size();
  const auto lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  text.resize(size + lines);
  for (size_t to = text.size(); size > 0;) {
    const char byte = text[--size];
    text[--to] = byte;
    if (byte == '\n') text[--to] = '\r';
  }
}

FormatResult format_tokens(TokenStream& tokens) {
  Run run(tokens);
  ParseHooks hooks{&run, read_token, &run.value, &run.span, no_action, report, nullptr};
  const int parsed = run_parser(hooks);
  if (parsed != kParseAccepted) {
    const bool overflow = parsed == kParseStackOverflow;
    return refusal(std::string(parse_result_text(parsed)) +
                       (overflow ? ": nesting too deep at " : ": unexpected ") + shown(run),
                   run.span, tokens);
  }
  // What follows a NUL byte or a byte above 127 is no part of the program,
  // yet it is part of the file; formatting would lose it.
  if (!run.text.empty())
    return refusal("cannot format past " + shown(run) + ", which ends the source", run.span,
                   tokens);
  FormatResult result;
  result.read_error = tokens.read_error();
  if (result.read_error != 0) return result;
  result.formatted = true;
  result.text = std::move(run.layout.out);
  if (!result.text.empty() && !run.layout.line_start) result.text += '\n';
  // The source's own line ends: CR LF when its first line ends so.
  if (tokens.first_line_ends_in_crlf()) make_crlf(result.text);
  return result;
}

}  // namespace

FormatResult format_source(std::string_view source) {
  TokenStream tokens(source);
  return format_tokens(tokens);
}

FormatResult format_stream(std::FILE* source) {
  TokenStream tokens(source);
  return format_tokens(tokens);
}

}  // namespace vostrel
