// The source lines a run's report may quote. The scanner streams the source
// and keeps only the line it is reading, so while the parse runs a recorder
// keeps each line that holds a token; a report after the parse (a runtime
// error, a refusal) quotes from these.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "diagnostics/position.h"
#include "parser/engine.h"

struct Translation;

namespace vostrel_run {

struct SourceLines {
  std::map<int32_t, std::string> lines;

  // The line a span starts on, when it was kept.
  const std::string* line_of(const SourceSpan& where) const;
};

class SourceLineRecorder final : public ParseObserver {
 public:
  // Quoting a line may read ahead through the translation's scanner.
  explicit SourceLineRecorder(Translation& t) : t_(t) {}

  void token(int code, int terminal, const SourceSpan& where) override;
  void shift(int) override {}
  void reduce(int) override {}
  void grow(int) override {}
  void end(int) override {}

  const SourceLines& lines() const { return lines_; }

 private:
  Translation& t_;
  SourceLines lines_;
};

}  // namespace vostrel_run
