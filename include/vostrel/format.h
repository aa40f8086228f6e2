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
//
// The source is read a token at a time while the grammar's parse takes it:
// what the formatter holds is the formatted text, the token being read and
// the parse's stacks, and a source is read no further than the token the
// parse stops at.
#pragma once

#include <cstdint>
#include <cstdio>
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
  // The source line of the error, as a located report quotes it.
  std::string quoted_line;
  // The errno of a failed read of the stream: nothing else holds then.
  int read_error = 0;
};

FormatResult format_source(std::string_view source);
// The same for a stream, read up to the byte that ends the source or the
// token a syntax error stops at, and no further.
FormatResult format_stream(std::FILE* source);

}  // namespace vostrel
