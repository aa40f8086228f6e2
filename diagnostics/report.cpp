// Standard error is unbuffered: each located report is put together first
// and written at once, one system call however many lines it has, or joins
// the block that a gathering sink writes.
#include "diagnostics/report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace vostrel {

void TextSink::write(std::string_view bytes) {
  if (discard) return;
  if (stream == nullptr || gather)
    text.append(bytes);
  else
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
  if (stream != nullptr && text.size() >= kGatheredBytes) flush();
}

void TextSink::flush() {
  if (stream == nullptr || text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stream);
  text.clear();
}

std::string limit_message(std::string_view before, long capacity, std::string_view after) {
  std::string text = "translation limit exceeded: ";
  text += before;
  text += std::to_string(capacity);
  text += after;
  return text;
}

std::string located_message(const Diagnostic& d) {
  // A syntax error's caret may stand after the token before the one it
  // names; the name alone tells the end of input.
  const bool at_end =
      d.kind == DiagnosticKind::syntax_error ? d.name.empty() : d.span.end_offset == d.span.offset;
  const std::string token = at_end ? "end of input" : quoted(d.name);
  switch (d.kind) {
    case DiagnosticKind::syntax_error:
      if (!d.plainly.empty()) return d.message + ": " + d.plainly;
      if (!d.expected.empty() && !d.after.empty())
        return d.message + ": expected " + d.expected + " after " + quoted(d.after);
      if (!d.expected.empty())
        return d.message + ": expected " + d.expected + (at_end ? " at " : " before ") + token;
      return d.message + ": unexpected " + token;
    case DiagnosticKind::stack_overflow:
      return d.message + ": nesting too deep at " + token;
    default:
      break;
  }
  if (!kind_row(d.kind).commented || d.name.empty()) return d.message;
  return d.message + (d.message.ends_with('.') ? " " : ": ") + quoted(d.name);
}

namespace {

bool same_span(const SourceSpan& a, const SourceSpan& b) {
  return a.offset == b.offset && a.end_offset == b.end_offset;
}

// A fix-it shows under the last note at its place ("did you mean"), else
// under the report's own caret: `note` is the index of a note, -1 for the
// report's own. A syntax error proposes its fix-it in its own message, and
// its notes say what the parse did before it: the fix-it stays under its
// caret.
std::string_view fix_under(const Diagnostic& d, int note) {
  for (const FixIt& fix : d.fixes) {
    int owner = -1;
    for (size_t k = 0; k < d.notes.size() && d.kind != DiagnosticKind::syntax_error; ++k)
      if (same_span(d.notes[k].span, fix.span)) owner = static_cast<int>(k);
    const SourceSpan& at = note < 0 ? d.span : d.notes[static_cast<size_t>(note)].span;
    if (owner == note && same_span(at, fix.span)) return fix.replacement;
  }
  return {};
}

// Whether the two streams are one terminal, where the reader sees the bytes
// of both in the order they are written.
bool one_terminal(std::FILE* a, std::FILE* b) {
  if (a == nullptr || b == nullptr) return false;
  const int fa = fileno(a);
  const int fb = fileno(b);
  struct stat sa {};
  struct stat sb {};
  return isatty(fa) == 1 && isatty(fb) == 1 && fstat(fa, &sa) == 0 && fstat(fb, &sb) == 0 &&
         sa.st_rdev == sb.st_rdev;
}

}  // namespace

// A named warning that -W turned off is not reported at all; one made an
// error, or a repair under --strict, says so after its message, as gcc marks
// what -Werror turned into errors.
bool Reporter::warning_on(DiagnosticKind kind) const {
  return std::find(settings.warnings_off.begin(), settings.warnings_off.end(), kind) ==
         settings.warnings_off.end();
}

bool Reporter::made_error(const Diagnostic& d) const {
  if (is_named_warning(d.kind)) return settings.warnings_as_errors;
  const DiagnosticKindRow& row = kind_row(d.kind);
  return settings.strict && row.commented && row.severity == Severity::warning;
}

std::string Reporter::mark(const Diagnostic& d) const {
  if (is_named_warning(d.kind)) {
    std::string text = made_error(d) ? " [-Werror=" : " [-W";
    return text.append(kind_row(d.kind).id).append("]");
  }
  return made_error(d) ? " [--strict]" : "";
}

// Every note has its head line; one at another place than the report, or
// with a fix-it, quotes its line too.
void Reporter::compose_located(const Diagnostic& d, std::string_view mark,
                               const std::string* line) {
  if (line == nullptr && quote_line != nullptr && quote_line(source, d.span, quoted_line_))
    line = &quoted_line_;
  std::string& out = located_text_;
  out.clear();
  // The code closes the line, after any mark, as gcc closes it with the
  // option that controls the warning.
  append_head(out, style, d.severity, d.span,
              {located_message(d), mark, " [", kind_row(d.kind).code, "]"});
  if (line != nullptr) append_quote(out, style, d.span, *line, fix_under(d, -1));
  for (size_t k = 0; k < d.notes.size(); ++k) {
    const Note& note = d.notes[k];
    append_head(out, style, Severity::note, note.span, note.message);
    const std::string_view fix = fix_under(d, static_cast<int>(k));
    if (fix.empty() && note.span.offset == d.span.offset) continue;
    if (quote_line != nullptr && quote_line(source, note.span, quoted_line_))
      append_quote(out, style, note.span, quoted_line_, fix);
  }
}

// The located text (none when no one reads it) goes to standard error, and
// the diagnostic to the list when the list is kept.
void Reporter::write_text(std::string_view text) {
  if (text.empty()) return;
  if (std::exchange(line_open_, false)) errors.write("\n");
  errors.write(text);
}

void Reporter::put_out(Diagnostic& d, std::string_view text) {
  write_text(text);
  if (settings.all_diagnostics || kind_row(d.kind).fatal) diagnostics.push_back(std::move(d));
}

void Reporter::report(Diagnostic d, const std::string* line) {
  if (stopped) return;
  if (is_named_warning(d.kind) && !warning_on(d.kind)) return;
  const std::string marked = mark(d);
  if (made_error(d)) {
    d.severity = Severity::error;
    if (is_named_warning(d.kind)) ++promoted;
  }
  if (kind_row(d.kind).commented) {
    ++commented;
    comments.write("/*");
    comments.write(d.message);
    comments.write("\n\t\t*/");
    if (listener != nullptr) listener->diagnostic(d);
    // On one terminal the comment is shown whole before its report, which
    // starts a line of its own: the comment ends without a newline. A
    // gathered stream is no terminal, so no other run pays for the check.
    if (settings.locations && !comments.discard && !errors.gather &&
        one_terminal(comments.stream, errors.stream)) {
      comments.flush();
      std::fflush(comments.stream);
      line_open_ = true;
    }
  }
  const bool located =
      settings.locations || (locate_parse_stop && (d.kind == DiagnosticKind::syntax_error ||
                                                   d.kind == DiagnosticKind::stack_overflow));
  if (located) compose_located(d, marked, line);
  const std::string_view text = located ? std::string_view(located_text_) : std::string_view();
  if (!holding_) {
    put_out(d, text);
    return;
  }
  // A trace shows each located report among the steps that made it; only
  // the list waits then.
  if (listener != nullptr)
    write_text(text);
  else
    held_text_.append(text);
  held_.push_back({std::move(d), held_text_.size(), tokens_read_});
}

void Reporter::hold() {
  holding_ = true;
}

void Reporter::token_read() {
  if (!holding_) return;
  ++tokens_read_;
  size_t count = 0;
  while (count < held_.size() && held_[count].read + 1 < tokens_read_) ++count;
  if (count > 0) release_until(count);
}

void Reporter::release_until(size_t count) {
  size_t start = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t end = held_[k].text_end;
    put_out(held_[k].d, std::string_view(held_text_).substr(start, end - start));
    start = end;
  }
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
  held_text_.erase(0, start);
  for (Held& h : held_) h.text_end -= start;
}

void Reporter::release() {
  release_until(held_.size());
  holding_ = false;
  tokens_read_ = 0;
}

// A repair becomes one note at its place, its own notes in brackets; it
// starts with the comment's text, as its report did, so the comment on
// standard output still has its pair.
void Reporter::fold_into(Diagnostic& d) {
  if (d.span.end_offset == d.span.offset) return;
  std::vector<Held> kept;
  std::string text;
  size_t start = 0;
  for (Held& h : held_) {
    const size_t end = h.text_end;
    if (!same_span(h.d.span, d.span)) {
      text.append(held_text_, start, end - start);
      kept.push_back(std::move(h));
      kept.back().text_end = text.size();
    } else if (kind_row(h.d.kind).commented) {
      std::string message = located_message(h.d);
      for (size_t k = 0; k < h.d.notes.size(); ++k)
        message += (k == 0 ? " (" : "; ") + h.d.notes[k].message;
      if (!h.d.notes.empty()) message += ")";
      d.notes.push_back({message + ", while it was read as a name", h.d.span});
    }
    start = end;
  }
  held_ = std::move(kept);
  held_text_ = std::move(text);
}

void Reporter::fail(DiagnosticKind kind, std::string_view message) {
  if (stopped) return;
  const SourceSpan* at = in_construct ? &construct : token;
  Diagnostic d{kind, Severity::error, std::string(message), {}, at ? *at : kStartOfSource, {}, {}};
  // What was reported before the failure goes out before it.
  release();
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
