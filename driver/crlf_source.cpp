/*
 * Passes a source through a read-only cookie stream and scans each chunk for line ends, building
 * ascending runs of CR LF lines. Those runs later turn scanner offsets into file offsets, which
 * holds only for lines already read.
 */
#include "driver/crlf_source.h"

#include <algorithm>
#include <cstring>

std::FILE* CrLfSource::watch(std::FILE* source) {
  source_ = source;
  const cookie_io_functions_t functions = {read, nullptr, nullptr, nullptr};
  return fopencookie(this, "r", functions);
}

ssize_t CrLfSource::read(void* cookie, char* into, size_t size) {
  auto& self = *static_cast<CrLfSource*>(cookie);
  const size_t got = std::fread(into, 1, size, self.source_);
  if (got == 0 && std::ferror(self.source_)) return -1;
  self.note(into, got);
  return static_cast<ssize_t>(got);
}

void CrLfSource::note(const char* bytes, size_t count) {
  const char* end = bytes + count;
  for (const char* at = bytes; at != end;) {
    const auto* newline =
        static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (newline == nullptr) {
      // A chunk can end between a CR and its LF, so the last byte's state carries over to the next
      // call.
      cr_last_ = end[-1] == '\r';
      return;
    }
    line_end(newline != bytes ? newline[-1] == '\r' : cr_last_);
    cr_last_ = false;
    at = newline + 1;
  }
  cr_last_ = false;
}

void CrLfSource::line_end(bool crlf) {
  if (crlf) {
    if (!runs_.empty() && runs_.back().last == line_ - 1)
      runs_.back().last = line_;
    else
      runs_.push_back({line_, line_, crs_before(line_)});
  }
  ++line_;
}

int64_t CrLfSource::crs_before(int64_t line) const {
  // The last run that starts before the line.
  const auto after = std::partition_point(runs_.begin(), runs_.end(),
                                          [line](const Run& run) { return run.first < line; });
  if (after == runs_.begin()) return 0;
  const Run& run = after[-1];
  return run.before + std::min(run.last, line - 1) - run.first + 1;
}

vostrel::SourceSpan CrLfSource::in_file(const vostrel::SourceSpan& span) const {
  vostrel::SourceSpan moved = span;
  moved.offset += crs_before(span.line);
  moved.end_offset += crs_before(span.end_line);
  return moved;
}
