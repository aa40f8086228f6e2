// The located channel: each diagnostic again, on standard error, in the form
// compilers print and editors and build tools read:
//
//   prog.src:5:11: warning: Undeclared ID used in expression: 'y'
//       x = a + y;
//               ^
//   prog.src:5:11: note: 'y' declared as a variable of 'f'
//
// It is off unless the entry turns it on; the comments on standard output do
// not depend on it. The message starts with the comment's text, so the two
// can be paired.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/position.h"
#include "diagnostics/warning_names.h"

enum class Severity : uint8_t { error, warning, note };

// A note with a place of its own (a misspelt keyword before the token where
// the parse stopped, the call that a later definition explains), shown with
// its source line, and a fix-it: the text that would replace the span, or
// be inserted where the span is empty. Printed under the caret, as gcc and
// clang print theirs.
struct LocatedNote {
  SourceSpan where;
  std::string message;
  std::string fixit;       // empty for none
  std::string line;        // the quoted line, when the scanner may no longer hold it
  bool line_kept = false;  // whether `line` holds it
};

// A diagnostic as data, for callers that show it themselves.
struct LocatedRecord {
  SourceSpan where;
  Severity severity;
  std::string_view message;
  std::string_view note;  // empty when there is none
  std::span<const LocatedNote> notes = {};
  std::string_view fixit = {};  // for the diagnostic's own span
  std::string_view name = {};   // the warning's name, or "--strict"; empty for none
};

// Everything one report says, for the reports with more than one note.
struct LocatedReport {
  Severity severity = Severity::warning;
  SourceSpan where = kStartOfSource;
  std::string message;
  std::string note;  // at the same place, unquoted; empty for none
  std::vector<LocatedNote> notes;
  std::string fixit;
  const std::string* line = nullptr;
};

struct LocatedChannel {
  bool enabled = false;  // print to standard error
  bool color = false;    // with the escape sequences of a colour terminal
  const char* file_name = "<stdin>";
  // The line a span starts on, without its newline; false when the source
  // text is no longer at hand (nothing is quoted then).
  bool (*quote_line)(const SourceSpan& span, std::string& line) = nullptr;
  // Receives every diagnostic, printed or not; may be null.
  void (*record)(const LocatedRecord& diagnostic) = nullptr;
  // What the fatal path points at: the token being read or the construct
  // being recorded. Null before the first token.
  const SourceSpan* focus = nullptr;

  WarningPolicy warnings;
  // Warnings reported as errors by -W error.
  int promoted = 0;

  // Whether a report goes anywhere; checks made only for the located
  // warnings are skipped when it does not. -W error listens even when
  // nothing is printed, since such a warning fails the run.
  bool listening() const { return enabled || record != nullptr || warnings.as_errors; }

  // Prints the diagnostic (when enabled) and hands it to `record`. The line
  // quoted is `line` when given, else what quote_line finds.
  void report(Severity severity, const SourceSpan& where, std::string_view message,
              std::string_view note = {}, const std::string* line = nullptr);
  void report(const LocatedReport& report, std::string_view name = {});

  // A warning of its own kind: nothing when -W turned it off; an error with
  // -W error. The message gets the warning's name after it.
  void warn(Warning warning, LocatedReport report);
  // A repair, which the comments report too: an error marked "[--strict]"
  // with --strict.
  void repair(LocatedReport report);
};

// The program's channel; the entry configures it before the parse.
extern LocatedChannel located;

// "'name'" quoted as the located messages quote names.
std::string quoted(std::string_view name);
