// Standard error is unbuffered: each located report is put together first
// and written at once, one system call however many lines it has.
#include "diagnostics/report.h"

#include <utility>

namespace vostrel {

void TextSink::write(std::string_view bytes) {
  if (stream != nullptr)
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
  else
    text.append(bytes);
}

std::string located_message(const Diagnostic& d) {
  const bool at_end = d.span.end_offset == d.span.offset;
  const std::string token = at_end ? "end of input" : quoted(d.name);
  switch (d.kind) {
    case DiagnosticKind::syntax_error:
      return d.message + ": unexpected " + token;
    case DiagnosticKind::stack_overflow:
      return d.message + ": nesting too deep at " + token;
    default:
      break;
  }
  if (!kind_row(d.kind).commented || d.name.empty()) return d.message;
  return d.message + (d.message.ends_with('.') ? " " : ": ") + quoted(d.name);
}

void Reporter::report(Diagnostic d, const std::string* line) {
  if (stopped) return;
  if (kind_row(d.kind).commented) {
    ++commented;
    comments.write("/*");
    comments.write(d.message);
    comments.write("\n\t\t*/");
    if (listener != nullptr) listener->diagnostic(d);
  }
  if (located) {
    std::string quoted_line;
    if (line == nullptr && quote_line != nullptr && quote_line(source, d.span, quoted_line))
      line = &quoted_line;
    std::string out;
    const std::string_view note = d.notes.empty() ? std::string_view() : d.notes[0].message;
    append_located(out, style, d.severity, d.span, located_message(d), note, line);
    errors.write(out);
  }
  if (keep_all || kind_row(d.kind).fatal) diagnostics.push_back(std::move(d));
}

void Reporter::fail(DiagnosticKind kind, std::string_view message) {
  if (stopped) return;
  const SourceSpan* at = in_construct ? &construct : token;
  Diagnostic d{kind, Severity::error, std::string(message), {}, at ? *at : kStartOfSource, {}, {}};
  if (at == nullptr) {
    diagnostics.push_back(std::move(d));
  } else {
    report(std::move(d));
  }
  stopped = true;
}

const std::string& Reporter::failure() const {
  static const std::string kNone;
  for (auto d = diagnostics.rbegin(); d != diagnostics.rend(); ++d)
    if (kind_row(d->kind).fatal) return d->message;
  return kNone;
}

}  // namespace vostrel
