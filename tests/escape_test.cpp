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

// The quoted line from a test's own text, not from a scanner.
std::string quoted_line;
bool quote_test_line(const SourceSpan&, std::string& line) {
  line = quoted_line;
  return true;
}

std::string report_at(int64_t column, int64_t end_column) {
  LocatedChannel channel;
  channel.enabled = true;
  channel.file_name = "in\x1b.src";
  channel.quote_line = quote_test_line;
  const SourceSpan where = {0, 0, 3, column, 3, end_column};
  testing::internal::CaptureStderr();
  channel.report(Severity::error, where, "unexpected '\x07'");
  return testing::internal::GetCapturedStderr();
}

TEST(Escape, CaretStandsUnderTheTokenAfterEscapedBytes) {
  quoted_line = "\t\x01\x02 ab\x1b c";
  // The token "ab": after a tab, two escaped bytes and a blank.
  EXPECT_EQ(report_at(5, 7),
            "in\\x1b.src:3:5: error: unexpected '\\x07'\n"
            "\t\\x01\\x02 ab\\x1b c\n"
            "\t         ^~\n");
  // The escaped byte itself is marked over its whole width.
  EXPECT_EQ(report_at(7, 8),
            "in\\x1b.src:3:7: error: unexpected '\\x07'\n"
            "\t\\x01\\x02 ab\\x1b c\n"
            "\t           ^~~~\n");
}

TEST(Escape, LinesAndColumnsPast32Bits) {
  quoted_line = "x";
  LocatedChannel channel;
  channel.enabled = true;
  const SourceSpan where = {0, 1, 5000000000, 3000000000, 5000000000, 3000000001};
  testing::internal::CaptureStderr();
  channel.report(Severity::warning, where, "far");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "<stdin>:5000000000:3000000000: warning: far\n");
}

}  // namespace
