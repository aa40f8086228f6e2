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
#include <string>
#include <string_view>

#include "diagnostics/position.h"

enum class Severity : uint8_t { error, warning, note, runtime_error };

// A diagnostic as data, for callers that show it themselves.
struct LocatedRecord {
  SourceSpan where;
  Severity severity;
  std::string_view message;
  std::string_view note;  // empty when there is none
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

  // Whether a report goes anywhere; checks made only for the located
  // warnings are skipped when it does not.
  bool listening() const { return enabled || record != nullptr; }

  // Prints the diagnostic (when enabled) and hands it to `record`. The line
  // quoted is `line` when given, else what quote_line finds.
  void report(Severity severity, const SourceSpan& where, std::string_view message,
              std::string_view note = {}, const std::string* line = nullptr);
  // The text report prints, whether or not the channel is enabled.
  std::string format(Severity severity, const SourceSpan& where, std::string_view message,
                     std::string_view note = {}, const std::string* line = nullptr) const;
};

// The program's channel; the entry configures it before the parse.
extern LocatedChannel located;

// "'name'" quoted as the located messages quote names.
std::string quoted(std::string_view name);
