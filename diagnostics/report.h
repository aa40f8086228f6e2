// The one report path of a translation. A problem is reported once, as a
// Diagnostic; the report puts it into each view that is listening: the C
// comment on standard output, the located report on standard error, the
// trace's line and the list a caller of the library reads.
//
// A fatal failure (a translation limit, a scanner failure, exhausted memory)
// is reported like any other, and then marks the translation stopped: the
// parts that raised it return something harmless, the parse engine ends at
// its next step, and every report after it is dropped, so the views show
// exactly what a run that ended at that point shows.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostic.h"
#include "diagnostics/located.h"
#include "diagnostics/position.h"

namespace vostrel {

// Bytes bound for one standard stream: collected in `text`, or written to
// `stream` as they come when one is given.
struct TextSink {
  std::string text;
  std::FILE* stream = nullptr;

  void write(std::string_view bytes);
};

// Told each diagnostic that has a comment, right after the comment is
// written: the trace shows it among the steps that led to it.
struct DiagnosticListener {
  virtual ~DiagnosticListener() = default;
  virtual void diagnostic(const Diagnostic& d) = 0;
};

struct Reporter {
  TextSink comments;  // the C comments, for standard output
  TextSink errors;    // located reports and the trace, for standard error
  bool located = false;
  LocatedStyle style;
  // Keep every diagnostic in `diagnostics`; fatal ones are kept always.
  bool keep_all = false;
  std::vector<Diagnostic> diagnostics;
  DiagnosticListener* listener = nullptr;
  // The line a span starts on, without its newline; false when the source
  // text is no longer at hand (nothing is quoted then).
  bool (*quote_line)(const void* source, const SourceSpan& span, std::string& line) = nullptr;
  const void* source = nullptr;
  // What a fatal failure points at: the construct an action is recording,
  // else the token read last; neither before the first token.
  const SourceSpan* token = nullptr;
  bool in_construct = false;
  SourceSpan construct{};

  int commented = 0;  // comments written
  bool stopped = false;

  // Whether a report goes anywhere but the comments; checks made only for
  // the located warnings are skipped when it does not.
  bool listening() const { return located || keep_all; }

  // Reports `d` in every view; the line quoted is `line` when given, else
  // what quote_line finds. Nothing once the translation has stopped.
  void report(Diagnostic d, const std::string* line = nullptr);
  // Reports the fatal failure and stops the translation; a second failure
  // changes nothing.
  void fail(DiagnosticKind kind, std::string_view message);
  // The message of the failure that stopped the translation.
  const std::string& failure() const;
};

// The text of the located report's first line: the comment's text, then what
// it concerns.
std::string located_message(const Diagnostic& d);

}  // namespace vostrel
