#include "diagnostics/escape.h"

#include <cstdint>
#include <cstring>

namespace {

bool shown_as_is(unsigned char byte, const EscapeStyle& style) {
  return (byte >= style.first_shown && byte < 0x7f) || (byte == '\t' && style.keep_tab);
}

bool backslashed(unsigned char byte, const EscapeStyle& style) {
  return style.backslashed.find(static_cast<char>(byte)) != std::string_view::npos;
}

// Whether all eight bytes of `x` are printable ASCII, from ' ' to '~': the
// high bit of a lane is set by a byte from 0x7f up in the first mask and by
// one below ' ' in the second. Neither sum carries out of its lane.
bool all_printable(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101, kLow7 = 0x7f7f7f7f7f7f7f7f;
  const uint64_t from_del = ((x & kLow7) + kOnes) | x;
  const uint64_t below_space = ~(((x & kLow7) + 0x60 * kOnes) | x);
  return ((from_del | below_space) & (kOnes << 7)) == 0;
}

// Whether all sixteen bytes at `bytes` are printable ASCII. As signed
// bytes, those from 0x80 up are negative, so the printable ones are those
// from ' ' up but 0x7f.
bool all_printable_16(const char* bytes) {
  using Block = signed char __attribute__((vector_size(16)));
  Block block;
  std::memcpy(&block, bytes, sizeof block);
  const Block outside = (block < ' ') | (block == 0x7f);
  uint64_t half[2];
  std::memcpy(half, &outside, sizeof half);
  return (half[0] | half[1]) == 0;
}

// The bytes from `from` on that go out as they are. Messages and names are
// printable ASCII through and through, and a source with thousands of
// reports escapes as many of them, so the usual style tests them sixteen
// bytes at a time, then eight.
size_t plain_run(std::string_view text, size_t from, const EscapeStyle& style) {
  const bool by_words = style.first_shown == ' ' && style.backslashed.empty();
  size_t end = from;
  for (;;) {
    while (by_words && text.size() - end >= 16 && all_printable_16(text.data() + end)) end += 16;
    uint64_t word = 0;
    while (by_words && text.size() - end >= sizeof word &&
           (std::memcpy(&word, text.data() + end, sizeof word), all_printable(word)))
      end += sizeof word;
    if (end == text.size()) return end;
    auto byte = static_cast<unsigned char>(text[end]);
    if (!shown_as_is(byte, style) || (!style.backslashed.empty() && backslashed(byte, style)))
      return end;
    ++end;
  }
}

}  // namespace

// Whether every byte of `text` is printable ASCII, tested a block at a time
// with the last block overlapping the one before it, so that a short
// message costs a few tests and no loop over its bytes.
bool printable_ascii(std::string_view text) {
  const char* bytes = text.data();
  const size_t size = text.size();
  if (size >= 16) {
    for (size_t at = 0; at + 16 < size; at += 16)
      if (!all_printable_16(bytes + at)) return false;
    return all_printable_16(bytes + size - 16);
  }
  if (size >= 8) {
    uint64_t first = 0;
    uint64_t last = 0;
    std::memcpy(&first, bytes, sizeof first);
    std::memcpy(&last, bytes + size - 8, sizeof last);
    return all_printable(first) && all_printable(last);
  }
  for (const char c : text)
    if (static_cast<unsigned char>(c) - unsigned{' '} >= unsigned{0x7f - ' '}) return false;
  return true;
}

size_t escaped_width(unsigned char byte, EscapeStyle style) {
  if (backslashed(byte, style)) return 2;
  return shown_as_is(byte, style) ? 1 : std::strlen(style.hex) + 2;
}

// Most text needs no escape at all: it is appended a run at a time.
void append_escaped(std::string& out, std::string_view text, const EscapeStyle& style) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (style.first_shown == ' ' && style.backslashed.empty() && printable_ascii(text)) {
    out.append(text);
    return;
  }
  for (size_t at = 0; at < text.size(); ++at) {
    const size_t end = plain_run(text, at, style);
    out.append(text.data() + at, end - at);
    if (end == text.size()) return;
    at = end;
    const char c = text[at];
    auto byte = static_cast<unsigned char>(c);
    if (backslashed(byte, style)) {
      out += '\\';
      out += c;
    } else {
      const char digits[] = {kHex[byte >> 4], kHex[byte & 15]};
      out.append(style.hex).append(digits, sizeof digits);
    }
  }
}

std::string escaped(std::string_view text, const EscapeStyle& style) {
  std::string out;
  append_escaped(out, text, style);
  return out;
}
