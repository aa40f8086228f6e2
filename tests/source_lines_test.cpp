// Token positions and quoted lines as the scanner gives them: what the
// located diagnostics print. Each case lists, per token and for the end of
// input, "LINE:COLUMN-ENDCOLUMN" and the line quoted right after the token
// was read and again after the next one.
#include "scanner/source_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "scanner/input_buffer.h"
#include "scanner/scanner.h"

namespace {

struct Scan {
  std::unique_ptr<IdentifierTable> table = std::make_unique<IdentifierTable>();
  Scanner scanner;

  explicit Scan(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    scanner.in = file;
    scanner.identifiers = table.get();
  }
  ~Scan() {
    scanner.release();
    std::fclose(scanner.in);
  }

  std::string quote(const SourceSpan& span) {
    std::string line;
    return scanner.quote_line(span, line) ? "'" + line + "'" : "(none)";
  }

  // Every token's place and line, then the end of input's.
  std::vector<std::string> places() {
    std::vector<std::string> all;
    SourceSpan previous{};
    bool first = true;
    for (;;) {
      int code = scanner.lex();
      const SourceSpan& s = scanner.location;
      std::string place = std::to_string(s.line) + ":" + std::to_string(s.column) + "-" +
                          std::to_string(s.end_column) + " " + quote(s);
      if (!first) all.back() += " then " + quote(previous);
      all.push_back(place);
      previous = s;
      first = false;
      if (code <= 0) return all;
    }
  }
};

struct PlaceCase {
  const char* name;
  std::string source;
  std::vector<std::string> places;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.name;
}

class TokenPlaces : public testing::TestWithParam<PlaceCase> {};

TEST_P(TokenPlaces, CountLinesAndColumnsInBytes) {
  Scan scan(GetParam().source);
  EXPECT_EQ(scan.places(), GetParam().places);
}

std::string spaces(size_t n) {
  return std::string(n, ' ');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenPlaces,
    testing::Values(
        PlaceCase{"EmptySource", "", {"1:1-1 ''"}},
        PlaceCase{"TabIsOneColumn",
                  "\tab\t=",
                  {"1:2-4 '\tab\t=' then '\tab\t='", "1:5-6 '\tab\t=' then '\tab\t='",
                   "1:6-6 '\tab\t='"}},
        PlaceCase{"FirstAndLastLine",
                  "a\n\nbc",
                  {"1:1-2 'a' then 'a'", "3:1-3 'bc' then 'bc'", "3:3-3 'bc'"}},
        PlaceCase{"EndAfterFinalNewlineStandsOnTheLastLine",
                  "a ;\n",
                  {"1:1-2 'a ;' then 'a ;'", "1:3-4 'a ;' then 'a ;'", "1:4-4 'a ;'"}},
        PlaceCase{"CrLfCountsAsOneNewline",
                  "a\r\n b\r\n",
                  {"1:1-2 'a' then 'a'", "2:2-3 ' b' then ' b'", "2:3-3 ' b'"}},
        // The first read ends inside the blanks before y: the line of x is
        // still quoted after y is read, from the text kept at the refill.
        PlaceCase{"AcrossARefill",
                  "x\n" + spaces(8200) + "y ;",
                  {"1:1-2 'x' then 'x'",
                   "2:8201-8202 '" + spaces(8200) + "y ;' then '" + spaces(8200) + "y ;'",
                   "2:8203-8204 '" + spaces(8200) + "y ;' then '" + spaces(8200) + "y ;'",
                   "2:8204-8204 '" + spaces(8200) + "y ;'"}},
        // The read ends just after the ';': the rest of its line is read
        // ahead to quote it whole.
        PlaceCase{"LineGoesOnPastTheRead",
                  "a" + spaces(kMaxReadSize - 3) + "b; c",
                  {"1:1-2 'a" + spaces(kMaxReadSize - 3) + "b; c' then 'a" +
                       spaces(kMaxReadSize - 3) + "b; c'",
                   "1:8191-8192 'a" + spaces(kMaxReadSize - 3) + "b; c' then 'a" +
                       spaces(kMaxReadSize - 3) + "b; c'",
                   "1:8192-8193 'a" + spaces(kMaxReadSize - 3) + "b; c' then 'a" +
                       spaces(kMaxReadSize - 3) + "b; c'",
                   "1:8194-8195 'a" + spaces(kMaxReadSize - 3) + "b; c' then 'a" +
                       spaces(kMaxReadSize - 3) + "b; c'",
                   "1:8195-8195 'a" + spaces(kMaxReadSize - 3) + "b; c'"}},
        PlaceCase{"TokenSplitByARefill",
                  spaces(8190) + "abcdef\nz",
                  {"1:8191-8197 '" + spaces(8190) + "abcdef' then '" + spaces(8190) + "abcdef'",
                   "2:1-2 'z' then 'z'", "2:2-2 'z'"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Far past a line, the scanner keeps the text of the last token's line, and
// of none before it: a token there is not quoted at all, wherever it stands
// on its line, rather than quoted as an empty line. The kept line may have
// been cut by a read: its indentation fills the first read but for "c ;".
TEST(TokenPlaces, AfterALongGapOnlyTheLastTokensLineIsQuoted) {
  std::string gap;
  while (static_cast<int64_t>(gap.size()) < 4 * kMaxRetainedText) gap += spaces(99) + "\n";
  const std::string to_the_read = spaces(static_cast<size_t>(kMaxReadSize) - 8);
  for (const char* first : {"ab", " ab"}) {
    for (const std::string& indent : {std::string(), to_the_read}) {
      Scan scan(std::string("\n") + first + "\n" + indent + "c ;" + gap + "d");
      ASSERT_EQ(scan.scanner.lex(), ID);
      const SourceSpan ab = scan.scanner.location;
      ASSERT_EQ(scan.scanner.lex(), ID);
      ASSERT_EQ(scan.scanner.lex(), ';');
      const SourceSpan semicolon = scan.scanner.location;
      ASSERT_EQ(scan.scanner.lex(), ID);
      EXPECT_EQ(scan.quote(ab), "(none)") << first;
      EXPECT_EQ(scan.quote(semicolon), "'" + indent + "c ;" + spaces(99) + "'");
      EXPECT_EQ(scan.quote(scan.scanner.location), "'d'");
    }
  }
}

// More lines than a 32-bit count holds, streamed through a pipe by a
// generator: runs of newlines between numbers, each run well within the
// buffer, so the scanner never holds more than one run.
TEST(TokenPlaces, CountLinesPast32Bits) {
  constexpr size_t kRun = size_t{8} << 20;
  constexpr int kRuns = 260;  // 260 * 8 MiB newlines: past 2^31
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread generator([write_end = ends[1]] {
    const std::string run(kRun, '\n');
    bool open = true;
    for (int i = 0; i <= kRuns && open; ++i) {
      open = write(write_end, "1", 1) == 1;
      for (size_t done = 0; i < kRuns && open && done < kRun;) {
        const ssize_t n = write(write_end, run.data() + done, kRun - done);
        open = n > 0;
        done += open ? static_cast<size_t>(n) : 0;
      }
    }
    close(write_end);
  });
  IdentifierTable table;
  Scanner scanner;
  scanner.identifiers = &table;
  scanner.in = fdopen(ends[0], "r");
  SourceSpan last{};
  int numbers = 0;
  while (scanner.lex() == NUM) {
    last = scanner.location;
    ++numbers;
  }
  generator.join();
  scanner.release();
  std::fclose(scanner.in);
  EXPECT_EQ(numbers, kRuns + 1);
  EXPECT_EQ(last.line, int64_t{kRuns} * int64_t{kRun} + 1);
  EXPECT_GT(last.line, int64_t{INT32_MAX});
  EXPECT_EQ(last.column, 1);
}

}  // namespace
