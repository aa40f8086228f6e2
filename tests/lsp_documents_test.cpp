// The two countings of lines a document converts between: the client's
// (CR LF, LF or a lone CR ends a line; UTF-16 columns) and the translator's
// (LF ends a line; byte columns).
#include <gtest/gtest.h>

#include <string>

#include "lsp/documents.h"

namespace {

using lsp::Position;

struct EditCase {
  const char* name;
  std::string text;
  lsp::Range range;
  std::string with;
  std::string expected;  // empty: the edit is refused and the text kept
};

// "é" is two bytes and one UTF-16 unit, "😀" four bytes and two units.
const EditCase kEdits[] = {
    {"lone_cr_deleted", "ab\rcd\nef", {{0, 2}, {1, 0}}, "", "abcd\nef"},
    {"cr_lf_deleted", "ab\r\ncd", {{0, 2}, {1, 0}}, "", "abcd"},
    {"lf_after_lone_cr_is_a_line", "a\r\nb\r\rc", {{2, 0}, {3, 0}}, "", "a\r\nb\rc"},
    {"column_past_the_line_is_its_end", "ab\rcd", {{0, 9}, {0, 99}}, "!", "ab!\rcd"},
    {"after_the_last_line_end", "ab\r", {{1, 0}, {1, 0}}, "c", "ab\rc"},
    {"beyond_the_bmp",
     "\xC3\xA9\xF0\x9F\x98\x80x",
     {{0, 3}, {0, 4}},
     "y",
     "\xC3\xA9\xF0\x9F\x98\x80y"},
    {"line_past_the_last", "ab\ncd", {{2, 0}, {2, 0}}, "x", ""},
    {"out_of_order", "abcd", {{0, 3}, {0, 1}}, "x", ""},
    {"negative", "abcd", {{0, -1}, {0, 1}}, "x", ""},
};

class Edit : public testing::TestWithParam<EditCase> {};

TEST_P(Edit, LandsWhereTheClientCountsOrIsRefused) {
  const EditCase& c = GetParam();
  std::string text = c.text;
  const bool applied = lsp::apply_edit(text, c.range, c.with);
  EXPECT_EQ(applied, !c.expected.empty());
  EXPECT_EQ(text, applied ? c.expected : c.text);
}

INSTANTIATE_TEST_SUITE_P(Documents, Edit, testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Documents, ATranslatorPlaceIsTheClientsPosition) {
  lsp::Document document;
  // Translator lines: "a\r\n", "b\rc 😀\n", "d". Client lines: "a", "b",
  // "c 😀", "d".
  document.replace("a\r\nb\rc \xF0\x9F\x98\x80\nd", 1);
  struct Case {
    int32_t line, column;
    Position expected;
  };
  const Case cases[] = {
      {1, 1, {0, 0}}, {1, 2, {0, 1}},  // the CR of CR LF ends line 0
      {2, 1, {1, 0}}, {2, 3, {2, 0}},  // after a lone CR: the client's next line
      {2, 5, {2, 2}}, {2, 6, {2, 4}},  // a byte inside "😀" is taken past it
      {2, 9, {2, 4}}, {3, 1, {3, 0}}, {3, 2, {3, 1}},
  };
  for (const Case& c : cases) {
    const Position got = document.protocol_position(c.line, c.column);
    EXPECT_EQ(got.line, c.expected.line) << c.line << ":" << c.column;
    EXPECT_EQ(got.character, c.expected.character) << c.line << ":" << c.column;
  }
  EXPECT_EQ(document.end().line, 3);
  EXPECT_EQ(document.end().character, 1);
}

}  // namespace
