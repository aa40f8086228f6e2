// What the translator shows of bytes it did not write itself (source text,
// file names, command-line words) on a terminal: printable ASCII as it is,
// every other byte as \xNN, so no escape sequence, carriage return or NUL
// byte of a hostile source reaches the terminal raw. Each view that shows
// such bytes (the located reports, the fatal messages, the parse trace, the
// tree's and the automaton's labels) escapes them here, each in its style.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct EscapeStyle {
  bool keep_tab = true;             // a tab lines up the caret under a quoted line
  std::string_view backslashed{};   // written with a backslash before them: \' \\ in quotes
  const char* hex = "\\x";          // what stands before the two hex digits of a byte
  unsigned char first_shown = ' ';  // the lowest byte shown as itself: '!' shows the space in hex
};

// A token's spelling in a trace line: 'spelling'.
inline constexpr EscapeStyle kTraceSpelling = {.keep_tab = false, .backslashed = "'\\"};
// A Graphviz label: dot turns "\\x" back into "\x".
inline constexpr EscapeStyle kDotSpelling = {
    .keep_tab = false, .backslashed = "\"\\", .hex = "\\\\x"};
// A byte of the automaton's report, among others separated by spaces.
inline constexpr EscapeStyle kByteSpelling = {.keep_tab = false, .first_shown = '!'};

// Appends `text` to `out` escaped.
void append_escaped(std::string& out, std::string_view text, const EscapeStyle& style = {});
std::string escaped(std::string_view text, const EscapeStyle& style = {});

// Whether every byte of `text` is printable ASCII, which the usual style
// shows as it is.
bool printable_ascii(std::string_view text);

// How many characters `byte` takes once escaped.
size_t escaped_width(unsigned char byte, EscapeStyle style = {});
