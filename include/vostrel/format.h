// The formatter: a source in the one layout of the samples and examples.
//
// Only the blanks between tokens change: one statement a line, two spaces of
// indentation a level, a space around operators and after commas, a blank
// line after the header and between functions. A source whose first line
// ends in CR LF gets CR LF line ends, any other LF ones. Scanning the result gives the
// same tokens as the source, and formatting it again changes nothing. A
// source the grammar does not accept is not formatted: the layout follows the
// grammar's structure, and a broken one has none to follow. A source that a
// translation limit stops is formatted all the same: the limit is the
// translation's, not the layout's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vostrel {

struct FormatResult {
  bool formatted = false;
  std::string text;  // the formatted source, when formatted
  // Otherwise why not, worded as the located reports word it, and where.
  std::string error;
  int32_t line = 0;
  int32_t column = 0;
  int32_t end_line = 0;
  int32_t end_column = 0;
};

FormatResult format_source(std::string_view source);

}  // namespace vostrel
