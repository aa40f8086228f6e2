#include "library/source_tokens.h"

#include <memory>
#include <new>

#include "diagnostics/located.h"
#include "parser/engine.h"
#include "parser/translation_parse.h"
#include "translate/translation.h"

namespace vostrel {

namespace {

void advance(SourceSpan& at, char byte) {
  ++at.offset;
  if (byte == '\n') {
    ++at.line;
    at.column = 1;
  } else {
    ++at.column;
  }
}

SourceToken end_token(const SourceSpan& at, std::string_view text) {
  SourceSpan span = at;
  span.end_offset = at.offset + static_cast<int64_t>(text.size());
  span.end_line = at.line;
  span.end_column = at.column + static_cast<int32_t>(text.size());
  return {0, TokenGroup::other, span, text};
}

}  // namespace

std::vector<SourceToken> scan_tokens(std::string_view source, SourceSpan from) {
  std::vector<SourceToken> tokens;
  SourceSpan at = from;
  // The automaton's matcher never sees a NUL: it reads up to the first one.
  const std::string_view matched = source.substr(0, source.find('\0'));
  for (;;) {
    const std::string_view rest = source.substr(static_cast<size_t>(at.offset));
    if (rest.empty()) break;
    // A NUL byte is the end of input: the engine takes every code of 0 or less so.
    if (rest[0] == '\0') return tokens.push_back(end_token(at, rest.substr(0, 1))), tokens;
    // A CR directly before an LF is part of the line end, as the scanner
    // reads it; the offsets still count it, since they index the text.
    if (rest.starts_with("\r\n")) {
      advance(at, '\r');
      continue;
    }
    const PrefixMatch match =
        match_prefix(kTokenAutomaton, matched.substr(static_cast<size_t>(at.offset)));
    const TokenRule& rule = kTokenRules[match.rule - 1];
    const std::string_view text = rest.substr(0, static_cast<size_t>(match.length));
    if (rule.action == RuleAction::skip) {
      for (char byte : text) advance(at, byte);
      continue;
    }
    int code = rule.token;
    if (rule.action == RuleAction::other_byte) code = static_cast<signed char>(text[0]);
    if (code <= 0) return tokens.push_back(end_token(at, text)), tokens;
    SourceSpan span = at;
    for (char byte : text) advance(at, byte);
    span.end_offset = at.offset;
    span.end_line = at.line;
    span.end_column = at.column;
    tokens.push_back({code, rule.group, span, text});
  }
  tokens.push_back(end_token(at, {}));
  return tokens;
}

namespace {

// The group of each token code the rows return; any other code is a byte
// that no row names, or the end of input.
constexpr auto kGroupOfCode = [] {
  std::array<TokenGroup, ID + 1> groups{};
  groups.fill(TokenGroup::other);
  for (const TokenRule& rule : kTokenRules)
    if (rule.action != RuleAction::skip && rule.action != RuleAction::other_byte)
      groups[static_cast<size_t>(rule.token)] = rule.group;
  return groups;
}();

TokenGroup group_of(int code) {
  return code > 0 && code <= ID ? kGroupOfCode[static_cast<size_t>(code)] : TokenGroup::other;
}

// Where each line of the text starts. The scanner counts lines by LF and
// columns by byte and leaves the CR of a CR LF out of its offsets, so a
// token's place in the text is found from its line and column.
std::vector<int64_t> line_starts(std::string_view text) {
  std::vector<int64_t> starts{0};
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
    starts.push_back(static_cast<int64_t>(at) + 1);
  return starts;
}

// Hears the translation's parse: keeps each token as the scanner delivered
// it, placed in the text, and passes every step to the tree's builder.
struct Reader final : ParseObserver {
  Reader(Translation& t, std::string_view source)
      : builder(t), source(source), starts(line_starts(source)) {}

  void token(int code, int terminal, const SourceSpan& where) override {
    builder.token(code, terminal, where);
    SourceSpan span = where;
    if (code <= 0 && where.end_offset == where.offset) {
      // The end of the text: after its last byte, where the token view puts it.
      const auto end = static_cast<int64_t>(source.size());
      const int64_t column = end - starts.back() + 1;
      const auto line = static_cast<int64_t>(starts.size());
      span = {end, end, line, column, line, column};
    } else {
      span.offset = starts[static_cast<size_t>(where.line - 1)] + where.column - 1;
      span.end_offset = span.offset + (where.end_offset - where.offset);
    }
    const std::string_view text = source.substr(static_cast<size_t>(span.offset),
                                                static_cast<size_t>(span.end_offset - span.offset));
    tokens.push_back({code, group_of(code), span, text});
  }
  void shift(int state) override { builder.shift(state); }
  void reduce(int rule) override { builder.reduce(rule); }
  void reduced(int rule, const SemanticValue* top, const SourceSpan* spans,
               const SemanticValue& result) override {
    builder.reduced(rule, top, spans, result);
  }
  void grow(int capacity) override { builder.grow(capacity); }
  void end(int result) override { builder.end(result); }

  syntax::SyntaxTreeBuilder builder;
  std::string_view source;
  std::vector<int64_t> starts;
  std::vector<SourceToken> tokens;
};

bool out_of_memory(const vostrel::Reporter& reporter) {
  return !reporter.diagnostics.empty() &&
         reporter.diagnostics.back().kind == DiagnosticKind::out_of_memory;
}

}  // namespace

TranslationReading read_translation(std::string_view source) {
  const std::unique_ptr<Translation> t = Translation::create();
  if (!t) throw std::bad_alloc();
  t->reporter.comments.discard = true;
  t->reporter.errors.discard = true;
  t->scanner.read_text(source);
  Reader reader(*t, source);
  TranslationReading reading;
  reading.result = parse(*t, &reader);
  if (reading.result == kParseStopped && out_of_memory(t->reporter)) throw std::bad_alloc();
  reading.tokens = std::move(reader.tokens);
  reading.tree = reader.builder.take();
  return reading;
}

std::string token_shown(const SourceToken& token) {
  // A NUL byte or a byte above 127 ends the input too, and is named as itself.
  if (token.text.empty()) return "end of input";
  return quoted(token.text);
}

namespace {

struct SyntaxRun {
  const std::vector<SourceToken>& tokens;
  size_t next = 0;
  SemanticValue value{};
  SourceSpan span = kStartOfSource;
  SyntaxError* error;
};

int read_token(void* context) {
  auto& run = *static_cast<SyntaxRun*>(context);
  const size_t index = std::min(run.next, run.tokens.size() - 1);
  run.next = index + 1;
  run.span = run.tokens[index].span;
  return run.tokens[index].code;
}

void no_action(void*, int, const SemanticValue*, const SourceSpan*, SemanticValue*) {}

// Worded as the located report of the translator words it.
void report(void* context, int result, const SourceSpan& where) {
  auto& run = *static_cast<SyntaxRun*>(context);
  const size_t index = run.next - 1;
  const std::string token = token_shown(run.tokens[index]);
  const bool overflow = result == kParseStackOverflow;
  run.error->message = overflow ? "parser stack overflow" : "parse error";
  run.error->message += overflow ? ": nesting too deep at " + token : ": unexpected " + token;
  run.error->where = where;
  run.error->token = index;
}

}  // namespace

bool check_syntax(const std::vector<SourceToken>& tokens, SyntaxError& error) {
  SyntaxRun run{tokens, 0, {}, kStartOfSource, &error};
  ParseHooks hooks{&run, read_token, &run.value, &run.span, no_action, report, nullptr};
  return run_parser(hooks) == kParseAccepted;
}

}  // namespace vostrel
