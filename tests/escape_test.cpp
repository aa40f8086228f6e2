// The escaping of bytes that the translator did not write itself, and the
// caret under a quoted line that holds such bytes: it must stand under the
// token however wide the escapes before it are.
#include "diagnostics/escape.h"

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/located.h"

namespace {

TEST(Escape, WritesEveryByteOutsidePrintableAsciiInHex) {
  EXPECT_EQ(escaped(std::string("a\tb \x1b[2J\r\n\x7f\x80\xff\0z", 15)),
            "a\tb \\x1b[2J\\x0d\\x0a\\x7f\\x80\\xff\\x00z");
  EXPECT_EQ(escaped("it's a\\b\t", {.keep_tab = false, .backslashed = "'\\"}),
            "it\\'s a\\\\b\\x09");
}

// Plain text is passed over several bytes at a time: a byte to escape is
// found wherever it stands among them, and the bytes that border printable
// ASCII are told apart from it.
TEST(Escape, FindsTheByteToEscapeAnywhereInALongText) {
  for (const char special : {'\x00', '\t', '\x1f', '\x7f', '\x80', '\xff'}) {
    for (size_t at = 0; at < 40; ++at) {
      std::string text = "~ The quick brown fox jumps over the dog";
      text[at] = special;
      std::string expected;
      for (const char c : text) expected += escaped(std::string(1, c));
      EXPECT_EQ(escaped(text), expected) << int(special) << " at " << at;
    }
  }
}

std::string report_at(const std::string& line, int64_t column, int64_t end_column) {
  const vostrel::LocatedStyle style{.color = false, .file_name = "in\x1b.src"};
  const vostrel::SourceSpan where = {0, 0, 3, column, 3, end_column};
  std::string out;
  vostrel::append_located(out, style, vostrel::Severity::error, where, "unexpected '\x07'", {},
                          &line);
  return out;
}

TEST(Escape, CaretStandsUnderTheTokenAfterEscapedBytes) {
  const std::string line = "\t\x01\x02 ab\x1b c";
  // The token "ab": after a tab, two escaped bytes and a blank.
  EXPECT_EQ(report_at(line, 5, 7),
            "in\\x1b.src:3:5: error: unexpected '\\x07'\n"
            "\t\\x01\\x02 ab\\x1b c\n"
            "\t         ^~\n");
  // The escaped byte itself is marked over its whole width.
  EXPECT_EQ(report_at(line, 7, 8),
            "in\\x1b.src:3:7: error: unexpected '\\x07'\n"
            "\t\\x01\\x02 ab\\x1b c\n"
            "\t           ^~~~\n");
}

// A head whose parts need no escape is put together apart; one that holds
// a byte to escape, or is longer than that room, the usual way: the same
// line either way.
TEST(Escape, HeadIsTheSameWhateverItsLength) {
  for (const size_t length : {0, 7, 8, 15, 16, 17, 33, 600}) {
    for (const bool special : {false, true}) {
      std::string message(length, 'm');
      if (special && length > 0) message[length / 2] = '\x1b';
      std::string out;
      vostrel::append_head(out, {.file_name = "a.src"}, vostrel::Severity::warning,
                           {0, 1, 3, 5, 3, 6}, {message, " [V0404]"});
      EXPECT_EQ(out, "a.src:3:5: warning: " + escaped(message) + " [V0404]\n") << length;
    }
  }
}

TEST(Escape, LinesAndColumnsPast32Bits) {
  const vostrel::SourceSpan where = {0, 1, 5000000000, 3000000000, 5000000000, 3000000001};
  std::string out;
  vostrel::append_located(out, {}, vostrel::Severity::warning, where, "far", {}, nullptr);
  EXPECT_EQ(out, "<stdin>:5000000000:3000000000: warning: far\n");
}

}  // namespace
