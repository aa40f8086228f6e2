// The CR LF line ends of a source read through a stream. The scanner reads a
// CR that directly precedes an LF as no byte at all, so the offsets in its
// spans count the bytes of the source without those CRs; a SARIF log counts
// the bytes of the file. This stream passes the source through unchanged and
// notes which lines end in CR LF, in runs of consecutive lines, so the memory
// it keeps grows with the changes between the two kinds of line end, not
// with the lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "vostrel/diagnostic.h"

class CrLfSource {
 public:
  // A stream that reads `source` and watches it; null when none can be made.
  // It reads nothing of `source` until it is read itself, and this object
  // must outlive it.
  std::FILE* watch(std::FILE* source);

  // `span` with its offsets counted in the bytes of the file.
  vostrel::SourceSpan in_file(const vostrel::SourceSpan& span) const;

 private:
  // Lines first..last all end in CR LF, and `before` lines earlier did.
  struct Run {
    int64_t first;
    int64_t last;
    int64_t before;
  };

  static ssize_t read(void* cookie, char* into, size_t size);
  void note(const char* bytes, size_t count);
  void line_end(bool crlf);
  // How many lines before `line` end in CR LF.
  int64_t crs_before(int64_t line) const;

  std::FILE* source_ = nullptr;
  int64_t line_ = 1;  // the line of the next byte
  bool cr_last_ = false;
  std::vector<Run> runs_;
};
