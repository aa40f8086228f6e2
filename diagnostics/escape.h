// What the translator shows of bytes it did not write itself (source text,
// file names, command-line words) on a terminal: printable ASCII as it is,
// every other byte as \xNN, so no escape sequence, carriage return or NUL
// byte of a hostile source reaches the terminal raw. Each view that shows
// such bytes (the located reports, the fatal messages, the parse trace)
// escapes them here, the same way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct EscapeStyle {
  bool keep_tab = true;            // a tab lines up the caret under a quoted line
  std::string_view backslashed{};  // written with a backslash before them: \' \\ in quotes
};

// Appends `text` to `out` escaped.
void append_escaped(std::string& out, std::string_view text, EscapeStyle style = {});
std::string escaped(std::string_view text, EscapeStyle style = {});

// How many characters `byte` takes once escaped: 1, 2 or 4.
size_t escaped_width(unsigned char byte, EscapeStyle style = {});
