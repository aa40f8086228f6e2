// The parse trace writes each line as its event arrives, so a trace cut
// short by a fatal error still shows every step up to it. A token's
// spelling is escaped to printable ASCII (\' \\ and \xNN for the rest), so
// every event stays on one line whatever bytes the source holds.
#include "parser/trace.h"

#include <string>
#include <string_view>

#include "diagnostics/escape.h"
#include "parser/grammar.h"
#include "scanner/scanner.h"

namespace {

// The name of a token code that no terminal has.
constexpr const char* kOtherName = "$other";

}  // namespace

// One write per line: standard error is unbuffered.
void ParseTrace::write_line(std::string line) {
  line += '\n';
  out_.write(line);
}

// The end of input has an empty span and no spelling; every other token,
// a NUL byte included, spans its text.
void ParseTrace::token(int, int terminal, const SourceSpan& where) {
  std::string line = "token " + std::to_string(where.line) + ":" + std::to_string(where.column);
  line += " ";
  line +=
      terminal == grammar::kUndefinedTerminal ? kOtherName : grammar::packed_symbol_name(terminal);
  if (where.end_offset > where.offset)
    line += " '" +
            escaped(std::string_view(scanner_.text, static_cast<size_t>(scanner_.leng)),
                    kTraceSpelling) +
            "'";
  write_line(line);
}

void ParseTrace::shift(int state) {
  write_line("shift to state " + std::to_string(state));
}

void ParseTrace::reduce(int rule) {
  const grammar::RuleRow& row = grammar::kRules[rule - 1];
  std::string line = "reduce rule " + std::to_string(rule) + ": ";
  line += grammar::packed_symbol_name(row.lhs);
  line += " ->";
  for (int k = 0; k < grammar::rhs_length(row); ++k) {
    line += " ";
    line += grammar::packed_symbol_name(row.rhs[k]);
  }
  write_line(line);
}

void ParseTrace::grow(int capacity) {
  write_line("stack grows to " + std::to_string(capacity) + " entries");
}

void ParseTrace::end(int result) {
  const char* word = result == kParseAccepted ? "accept"
                     : result == kParseError  ? "parse error"
                                              : "parser stack overflow";
  write_line(word);
}

void ParseTrace::diagnostic(const vostrel::Diagnostic& d) {
  write_line("diagnostic: " + d.message);
}
