// Formatting of the located channel. The first line of each diagnostic is
// exactly "FILE:LINE:COLUMN: SEVERITY: MESSAGE", which is what editors and
// build logs match; the quoted line keeps its tabs, and the caret line copies
// them, so the caret stands under the token whatever the tab width.
#include "diagnostics/located.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "diagnostics/escape.h"

namespace vostrel {

namespace {

struct Colors {
  const char* locus;
  const char* severity;
  const char* caret;
  const char* reset;
};

Colors colors_for(bool color, Severity severity) {
  if (!color) return {"", "", "", ""};
  const bool error = severity == Severity::error || severity == Severity::runtime_error;
  const char* tone = error                           ? "\033[01;31m"
                     : severity == Severity::warning ? "\033[01;35m"
                                                     : "\033[01;36m";
  return {"\033[01m", tone, "\033[01;32m", "\033[0m"};
}

// A source with thousands of reports formats as many positions: to_chars
// does it without the parsing of a format, in at most 20 characters.
constexpr size_t kNumberWidth = 20;
void append_number(std::string& out, int64_t value) {
  char digits[kNumberWidth];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

// A head without colours whose parts need no escape, put together on the
// stack and appended at once: a source with thousands of reports writes as
// many heads, nearly all of them such. False, and nothing appended, for any
// other.
bool append_plain_head(std::string& out, std::string_view file_name, Severity severity,
                       const SourceSpan& where, std::initializer_list<std::string_view> message) {
  char head[512];
  size_t size = 0;
  // The separators and the severity's name are printable: only the file
  // name and the message, which may hold any byte, are tested.
  auto put = [&](std::string_view text, bool from_source = false) {
    if (text.size() > sizeof head - size || (from_source && !printable_ascii(text))) return false;
    std::memcpy(head + size, text.data(), text.size());
    size += text.size();
    return true;
  };
  if (!put(file_name, true) || sizeof head - size < 2 * kNumberWidth + 2) return false;
  for (const int64_t number : {where.line, where.column}) {
    head[size++] = ':';
    size = static_cast<size_t>(std::to_chars(head + size, head + size + kNumberWidth, number).ptr -
                               head);
  }
  if (!put(": ") || !put(severity_name(severity)) || !put(": ")) return false;
  for (const std::string_view part : message)
    if (!put(part, true)) return false;
  if (!put("\n")) return false;
  out.append(head, size);
  return true;
}

}  // namespace

void append_head(std::string& out, const LocatedStyle& channel, Severity severity,
                 const SourceSpan& where, std::string_view message) {
  append_head(out, channel, severity, where, std::initializer_list<std::string_view>{message});
}

void append_head(std::string& out, const LocatedStyle& channel, Severity severity,
                 const SourceSpan& where, std::initializer_list<std::string_view> message) {
  if (!channel.color && append_plain_head(out, channel.file_name, severity, where, message)) return;
  Colors c = colors_for(channel.color, severity);
  out.append(c.locus);
  append_escaped(out, channel.file_name);
  append_number(out.append(":"), where.line);
  append_number(out.append(":"), where.column);
  out.append(":").append(c.reset);
  out.append(" ").append(c.severity).append(severity_name(severity)).append(":");
  out.append(c.reset).append(" ");
  for (const std::string_view part : message) append_escaped(out, part);
  out.append("\n");
}

// How wide bytes [from, to) of the line are once escaped; past its end a
// byte is one column.
static size_t width_of(const std::string& line, size_t from, size_t to) {
  size_t width = 0;
  for (size_t k = from; k < to; ++k)
    width += k < line.size() ? escaped_width(static_cast<unsigned char>(line[k])) : 1;
  return width;
}

// The source line, escaped, then '^' under the first byte of the span and
// '~' under the rest of it on that line; then the fix-it, if any, from the
// caret on. An escaped byte is four characters wide, so the caret line pads
// for it by its escaped width.
void append_quote(std::string& out, const LocatedStyle& channel, const SourceSpan& where,
                  const std::string& line, std::string_view fixit) {
  append_escaped(out, line);
  out.append("\n");
  auto before = static_cast<size_t>(where.column - 1);
  std::string indent;
  for (size_t k = 0; k < before; ++k) {
    if (k < line.size() && line[k] == '\t')
      indent += '\t';
    else
      indent.append(width_of(line, k, k + 1), ' ');
  }
  size_t end = where.end_line == where.line ? static_cast<size_t>(where.end_column - 1)
                                            : std::max(line.size(), before + 1);
  size_t marked = width_of(line, before, std::max(end, before + 1));
  Colors c = colors_for(channel.color, Severity::note);
  out.append(indent).append(c.caret).append("^");
  out.append(marked - 1, '~');
  out.append(c.reset).append("\n");
  if (fixit.empty()) return;
  out.append(indent).append(c.caret);
  append_escaped(out, fixit);
  out.append(c.reset).append("\n");
}

const char* severity_name(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
    case Severity::runtime_error:
      return "runtime error";
  }
  return "error";
}

void append_located(std::string& out, const LocatedStyle& style, Severity severity,
                    const SourceSpan& where, std::string_view message, std::string_view note,
                    const std::string* line) {
  append_head(out, style, severity, where, message);
  if (line != nullptr) append_quote(out, style, where, *line);
  if (!note.empty()) append_head(out, style, Severity::note, where, note);
}

std::string quoted(std::string_view name) {
  std::string text = "'";
  text += name;
  text += '\'';
  return text;
}

}  // namespace vostrel
