#include "diagnostics/escape.h"

#include <cstring>

namespace {

bool shown_as_is(unsigned char byte, const EscapeStyle& style) {
  return (byte >= style.first_shown && byte < 0x7f) || (byte == '\t' && style.keep_tab);
}

bool backslashed(unsigned char byte, const EscapeStyle& style) {
  return style.backslashed.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

size_t escaped_width(unsigned char byte, EscapeStyle style) {
  if (backslashed(byte, style)) return 2;
  return shown_as_is(byte, style) ? 1 : std::strlen(style.hex) + 2;
}

void append_escaped(std::string& out, std::string_view text, EscapeStyle style) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (backslashed(byte, style)) {
      out += '\\';
      out += c;
    } else if (shown_as_is(byte, style)) {
      out += c;
    } else {
      const char digits[] = {kHex[byte >> 4], kHex[byte & 15]};
      out.append(style.hex).append(digits, sizeof digits);
    }
  }
}

std::string escaped(std::string_view text, EscapeStyle style) {
  std::string out;
  append_escaped(out, text, style);
  return out;
}
