// The located form of a diagnostic, as compilers print it and editors and
// build tools read it:
//
//   prog.src:5:11: warning: Undeclared ID used in expression: 'y'
//       x = a + y;
//               ^
//   prog.src:5:11: note: 'y' declared as a variable of 'f'
//
// The message starts with the comment's text, so the two can be paired.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "diagnostics/diagnostic.h"

namespace vostrel {

struct LocatedStyle {
  bool color = false;  // with the escape sequences of a colour terminal
  const char* file_name = "<stdin>";
};

// Appends one report: the head line, the quoted source line with its caret
// (when `line` is given), and a note line when `note` is not empty.
void append_located(std::string& out, const LocatedStyle& style, Severity severity,
                    const SourceSpan& where, std::string_view message, std::string_view note,
                    const std::string* line);

// "error", "warning", "note" or "runtime error", as the head line names the
// severity.
const char* severity_name(Severity severity);

// The pieces of a report: the head line, and the quoted source line with its
// caret and, under the caret, the fix-it when there is one.
void append_head(std::string& out, const LocatedStyle& style, Severity severity,
                 const SourceSpan& where, std::string_view message);
// The same with the message in parts, escaped one after the other, so that
// no whole message has to be put together first.
void append_head(std::string& out, const LocatedStyle& style, Severity severity,
                 const SourceSpan& where, std::initializer_list<std::string_view> message);
void append_quote(std::string& out, const LocatedStyle& style, const SourceSpan& where,
                  const std::string& line, std::string_view fixit = {});

// "'name'" quoted as the located messages quote names.
std::string quoted(std::string_view name);

}  // namespace vostrel
