// The skips over runs, at each width: first alone, against a byte-by-byte
// reading of the automaton's classes, on runs that end just before, at and
// after the edges of 8, 16 and 32-byte blocks, and at the very end of the
// bytes given (where nothing past the end may be read, which the sanitizer
// build checks); then inside the scanner, which must give the same tokens and
// positions at every width on sources whose runs cross blocks and reads.
#include "scanner/block_skip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "scanner/input_buffer.h"
#include "scanner/scanner.h"

namespace {

using block_skip::kAutomaton;
using block_skip::kWhitespaceRun;
using block_skip::SkippedNewlines;

// Lengths around the edges of blocks and of a read.
constexpr int kRunLengths[] = {1,  2,  7,  8,  9,  15,  16,  17,  31,   32,   33,  63,
                               64, 65, 95, 96, 97, 255, 256, 257, 8191, 8192, 8193};

struct Random {
  uint32_t state;
  uint32_t next() {
    state = state * 1103515245u + 12345u;
    return (state >> 8) & 0xffffff;
  }
  uint32_t below(size_t n) { return next() % static_cast<uint32_t>(n); }
};

std::vector<unsigned char> bytes_where(bool inside, uint64_t classes) {
  std::vector<unsigned char> found;
  for (int b = 1; b < 256; ++b)
    if (block_skip::in_run(classes, static_cast<unsigned char>(b)) == inside)
      found.push_back(static_cast<unsigned char>(b));
  return found;
}

std::vector<int> looping_states() {
  std::vector<int> states;
  for (int s = 0; s < kAutomaton.state_count; ++s)
    if (kAutomaton.kind[s] == StateKind::looping) states.push_back(s);
  return states;
}

struct Skipped {
  size_t end;
  int64_t newlines;
  long last;  // -1 when there is no newline
  friend bool operator==(const Skipped&, const Skipped&) = default;
};

std::ostream& operator<<(std::ostream& os, const Skipped& s) {
  return os << "{end " << s.end << ", newlines " << s.newlines << ", last " << s.last << "}";
}

Skipped by_bytes(uint64_t classes, const std::vector<unsigned char>& bytes, size_t from) {
  Skipped s{from, 0, -1};
  for (; s.end < bytes.size() && block_skip::in_run(classes, bytes[s.end]); ++s.end)
    if (bytes[s.end] == '\n') ++s.newlines, s.last = static_cast<long>(s.end);
  return s;
}

class BlockSkip : public testing::TestWithParam<BlockWidth> {
 protected:
  void SetUp() override {
    if (!block_width_available(GetParam())) GTEST_SKIP() << "not on this processor";
  }
};

// Each run sits at every offset from a block's start, and is followed by a
// byte outside it and more of the run's bytes, newlines among them, which
// must not be counted; or by the end of the bytes, which are allocated to the
// exact size, so that a read past the end is an overflow.
TEST_P(BlockSkip, EndsWhereTheAutomatonLeavesTheRun) {
  Random random{7};
  for (int state : looping_states()) {
    uint64_t classes = kAutomaton.loop_classes[state];
    std::vector<unsigned char> inside = bytes_where(true, classes);
    std::vector<unsigned char> outside = bytes_where(false, classes);
    bool whitespace = state == kWhitespaceRun.state;
    for (int length : kRunLengths)
      for (size_t offset : {0, 1, 5, 16, 31})
        for (bool at_end : {false, true}) {
          size_t stop = offset + static_cast<size_t>(length);
          std::vector<unsigned char> bytes(stop + (at_end ? 0 : 40));
          for (auto& b : bytes) b = inside[random.below(inside.size())];
          if (!at_end) bytes[stop] = outside[random.below(outside.size())];
          Skipped expected = by_bytes(classes, bytes, offset);
          const unsigned char* end = bytes.data() + bytes.size();
          Skipped got;
          if (whitespace) {
            SkippedNewlines newlines;
            const unsigned char* stop =
                block_skip::skip_whitespace(GetParam(), bytes.data() + offset, end, newlines);
            got = {static_cast<size_t>(stop - bytes.data()), newlines.count,
                   newlines.last ? newlines.last - bytes.data() : -1};
          } else {
            const unsigned char* stop =
                block_skip::skip_run(GetParam(), state, bytes.data() + offset, end);
            got = {static_cast<size_t>(stop - bytes.data()), expected.newlines, expected.last};
          }
          ASSERT_EQ(got, expected) << "state " << state << ", run of " << length << " at " << offset
                                   << (at_end ? ", at the end" : "");
        }
  }
}

// Newlines at every density, from none to all, in runs longer than a block.
TEST_P(BlockSkip, CountsEveryNewlineOfAWhitespaceRun) {
  Random random{11};
  for (uint32_t one_in : {0u, 1u, 2u, 3u, 40u, 1000u})
    for (int length : {33, 100, 8193}) {
      std::vector<unsigned char> bytes(static_cast<size_t>(length) + 1, ' ');
      for (auto& b : bytes)
        b = one_in != 0 && random.below(one_in) == 0 ? '\n' : " \t"[random.below(2)];
      bytes.back() = 'x';
      Skipped expected = by_bytes(kAutomaton.loop_classes[kWhitespaceRun.state], bytes, 0);
      SkippedNewlines newlines;
      const unsigned char* stop = block_skip::skip_whitespace(
          GetParam(), bytes.data(), bytes.data() + bytes.size(), newlines);
      Skipped got{static_cast<size_t>(stop - bytes.data()), newlines.count,
                  newlines.last ? newlines.last - bytes.data() : -1};
      EXPECT_EQ(got, expected) << "one newline in " << one_in << ", " << length << " bytes";
    }
}

// A source of tokens between runs whose lengths come from the table, and
// what the scanner must give for it, position by position, worked out as
// the source is put together.
struct Source {
  std::string text;
  std::vector<std::string> tokens;
  int line = 1;
  size_t line_start = 0, previous_line_start = 0;

  void token(int code, const std::string& spelling, const std::string& shown) {
    size_t column = text.size() - line_start + 1;
    tokens.push_back(std::to_string(code) + " " + shown + " at " + std::to_string(line) + ":" +
                     std::to_string(column) + "-" + std::to_string(column + spelling.size()));
    text += spelling;
  }

  void blank(size_t length, uint32_t one_newline_in, Random& random) {
    for (size_t i = 0; i < length; ++i) {
      bool newline = one_newline_in != 0 && random.below(one_newline_in) == 0;
      text += newline ? '\n' : " \t"[random.below(2)];
      if (newline) ++line, previous_line_start = line_start, line_start = text.size();
    }
  }

  std::string end_of_input() const {
    bool after_newline = line > 1 && line_start == text.size();
    size_t column =
        after_newline ? text.size() - previous_line_start : text.size() - line_start + 1;
    return "0 at " + std::to_string(after_newline ? line - 1 : line) + ":" + std::to_string(column);
  }
};

std::string wrapped(const std::string& digits) {
  uint32_t value = 0;
  for (char d : digits) value = value * 10 + static_cast<uint32_t>(d - '0');
  return std::to_string(static_cast<int32_t>(value));
}

Source random_source(uint32_t seed) {
  static const std::vector<std::string> kNames = {"x",
                                                  "i7",
                                                  std::string(16, 'q'),
                                                  std::string(31, 'k') + "9",
                                                  "A" + std::string(32, 'z'),
                                                  std::string(107, 'n')};
  Random random{seed};
  Source source;
  while (source.text.size() < 120000) {
    auto length = static_cast<size_t>(kRunLengths[random.below(std::size(kRunLengths))]);
    source.blank(length, std::vector<uint32_t>{0, 1, 3, 40}[random.below(4)], random);
    switch (random.below(4)) {
      case 0: {
        std::string digits(static_cast<size_t>(kRunLengths[random.below(std::size(kRunLengths))]),
                           '0');
        for (char& d : digits) d = static_cast<char>('0' + random.below(10));
        source.token(NUM, digits, wrapped(digits));
        break;
      }
      case 1: {
        const std::string& name = kNames[random.below(kNames.size())];
        source.token(ID, name, name);
        break;
      }
      case 2:
        source.token(KW_WHILE, "while", "while");
        break;
      default:
        source.token(LE_OP, "<=", "<=");
    }
  }
  source.blank(static_cast<size_t>(random.below(3)), 2, random);
  return source;
}

std::vector<std::string> scanned(const std::string& text, BlockWidth width,
                                 std::vector<std::string>* quotes) {
  auto table = std::make_unique<IdentifierTable>();
  Scanner scanner;
  std::FILE* file = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  scanner.in = file;
  scanner.identifiers = table.get();
  scanner.block_width = width;
  std::vector<std::string> tokens;
  for (;;) {
    int code = scanner.lex();
    const SourceSpan& at = scanner.location;
    std::string place = std::to_string(at.line) + ":" + std::to_string(at.column);
    std::string line;
    if (quotes) quotes->push_back(scanner.quote_line(at, line) ? line : "(none)");
    if (code == 0) {
      tokens.push_back("0 at " + place);
      break;
    }
    std::string shown = code == NUM  ? std::to_string(scanner.value.num)
                        : code == ID ? std::string(scanner.value.id)
                                     : std::string(scanner.text, static_cast<size_t>(scanner.leng));
    tokens.push_back(std::to_string(code) + " " + shown + " at " + place + "-" +
                     std::to_string(at.end_column));
  }
  scanner.release();
  std::fclose(file);
  return tokens;
}

TEST_P(BlockSkip, ScannerGivesTheSameTokensAndPlaces) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    Source source = random_source(seed);
    std::vector<std::string> expected = source.tokens;
    expected.push_back(source.end_of_input());
    std::vector<std::string> quotes, baseline_quotes;
    std::vector<std::string> got = scanned(source.text, GetParam(), &quotes);
    ASSERT_EQ(got.size(), expected.size()) << "seed " << seed;
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], expected[i]) << "seed " << seed << ", token " << i;
    // Quoting follows the lines that the skips counted: it is the same at
    // every width.
    scanned(source.text, BlockWidth::bytes16, &baseline_quotes);
    EXPECT_TRUE(quotes == baseline_quotes) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, BlockSkip, testing::ValuesIn(kBlockWidths),
                         [](const auto& info) { return block_width_name(info.param); });

TEST(BlockSkip, TheFastestWidthIsAvailable) {
  EXPECT_TRUE(block_width_available(fastest_block_width()));
  EXPECT_TRUE(block_width_available(BlockWidth::portable));
  EXPECT_TRUE(block_width_available(BlockWidth::bytes16));
}

}  // namespace
