// Formatting of the located channel. The first line of each diagnostic is
// exactly "FILE:LINE:COLUMN: SEVERITY: MESSAGE", which is what editors and
// build logs match; the quoted line keeps its tabs, and the caret line copies
// them, so the caret stands under the token whatever the tab width.
#include "diagnostics/located.h"

#include <algorithm>
#include <cstdio>

LocatedChannel located;

namespace {

struct Colors {
  const char* locus;
  const char* severity;
  const char* caret;
  const char* reset;
};

const char* severity_name(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
  }
  return "error";
}

Colors colors_for(bool color, Severity severity) {
  if (!color) return {"", "", "", ""};
  const char* tone = severity == Severity::error     ? "\033[01;31m"
                     : severity == Severity::warning ? "\033[01;35m"
                                                     : "\033[01;36m";
  return {"\033[01m", tone, "\033[01;32m", "\033[0m"};
}

void write_head(const LocatedChannel& channel, Severity severity, const SourceSpan& where,
                std::string_view message) {
  Colors c = colors_for(channel.color, severity);
  std::fprintf(stderr, "%s%s:%d:%d:%s %s%s:%s %.*s\n", c.locus, channel.file_name, where.line,
               where.column, c.reset, c.severity, severity_name(severity), c.reset,
               static_cast<int>(message.size()), message.data());
}

// The source line, then '^' under the first byte of the span and '~' under
// the rest of it on that line.
void write_quote(const LocatedChannel& channel, const SourceSpan& where, const std::string* given) {
  std::string line;
  if (given != nullptr)
    line = *given;
  else if (channel.quote_line == nullptr || !channel.quote_line(where, line))
    return;
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  auto before = static_cast<size_t>(where.column - 1);
  std::string marks;
  for (size_t k = 0; k < before; ++k) marks += k < line.size() && line[k] == '\t' ? '\t' : ' ';
  size_t end = where.end_line == where.line ? static_cast<size_t>(where.end_column - 1)
                                            : std::max(line.size(), before + 1);
  Colors c = colors_for(channel.color, Severity::note);
  marks += c.caret;
  marks += '^';
  for (size_t k = before + 1; k < end; ++k) marks += '~';
  marks += c.reset;
  std::fprintf(stderr, "%s\n", marks.c_str());
}

}  // namespace

void LocatedChannel::report(Severity severity, const SourceSpan& where, std::string_view message,
                            std::string_view note, const std::string* line) {
  if (record != nullptr) record({where, severity, message, note});
  if (!enabled) return;
  write_head(*this, severity, where, message);
  write_quote(*this, where, line);
  if (!note.empty()) write_head(*this, Severity::note, where, note);
}

std::string quoted(std::string_view name) {
  std::string text = "'";
  text += name;
  text += '\'';
  return text;
}
