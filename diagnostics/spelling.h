// Source bytes shown as printable ASCII, so that a token's spelling stays on
// one line of a trace, inside one Graphviz label, or in one entry of the
// automaton's report, whatever bytes the source holds. Every view that shows
// source bytes escapes them here, each in its own style.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vostrel {

struct SpellingStyle {
  // Escaped with a backslash, as the backslash itself is; '\0' for neither.
  char quote;
  // What stands before the two hex digits of a byte outside printable ASCII.
  const char* hex;
  // The lowest byte shown as itself: ' ', or '!' to show the space in hex.
  unsigned char first_shown;
};

// A trace line: 'spelling'.
inline constexpr SpellingStyle kTraceSpelling = {'\'', "\\x", ' '};
// A Graphviz label: dot turns "\\x" back into "\x".
inline constexpr SpellingStyle kDotSpelling = {'"', "\\\\x", ' '};
// A byte of the automaton's report, among others separated by spaces.
inline constexpr SpellingStyle kByteSpelling = {'\0', "\\x", '!'};

inline std::string escaped(std::string_view text, const SpellingStyle& style) {
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (style.quote != '\0' && (c == style.quote || c == '\\')) {
      out += '\\';
      out += c;
    } else if (byte >= style.first_shown && byte < 0x7f) {
      out += c;
    } else {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", byte);
      out.append(style.hex).append(hex);
    }
  }
  return out;
}

}  // namespace vostrel
