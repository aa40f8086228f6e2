#include "scanner/scanner.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "scanner/identifier_table.h"
#include "scanner/input_buffer.h"
#include "tests/support.h"

namespace {

using namespace std::string_literals;

std::FILE* file_holding(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

struct InMemory {};

// A scanner of its own, with its own identifier table and reporter, over a
// given stream or over text in memory.
struct TestScanner {
  std::unique_ptr<IdentifierTable> table = std::make_unique<IdentifierTable>();
  vostrel::Reporter reporter;
  Scanner scanner;
  std::string text;

  explicit TestScanner(std::FILE* in) {
    scanner.in = in;
    scanner.identifiers = table.get();
    scanner.reporter = &reporter;
  }
  explicit TestScanner(const std::string& bytes) : TestScanner(file_holding(bytes)) {}
  TestScanner(const std::string& bytes, InMemory) : TestScanner(nullptr) {
    text = bytes;
    scanner.read_text(text);
  }
  ~TestScanner() {
    scanner.release();
    if (scanner.in) std::fclose(scanner.in);
  }

  // The message of the failure that stopped the scanner; empty when none.
  std::string failure() const { return reporter.failure(); }

  uint32_t capacity() const { return scanner.current_buffer->capacity; }

  // The token as the tables below write it: ID and NUM with their value,
  // the grammar's name for every other terminal ("KW_BEGIN", "'+'"), the
  // number otherwise.
  std::string next() {
    int code = scanner.lex();
    if (code == ID) return "ID:"s + scanner.value.id;
    if (code == NUM) return "NUM:" + std::to_string(scanner.value.num);
    std::string name = support::token_name(code);
    return name.empty() ? std::to_string(code) : name;
  }

  std::string tokens(int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += (i ? " " : "") + next();
    return all;
  }
};

int word_count(const std::string& text) {
  std::istringstream words(text);
  int count = 0;
  for (std::string word; words >> word;) ++count;
  return count;
}

std::string spaces(int count) {
  return std::string(count, ' ');
}

std::string repeated(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// The value of a number as every digit, left to right, makes it.
int32_t wrapped_value(const std::string& digits) {
  uint32_t value = 0;
  for (char digit : digits) value = value * 10 + static_cast<uint32_t>(digit - '0');
  return static_cast<int32_t>(value);
}

struct TokenCase {
  const char* name;
  std::string input;
  std::string expected;  // as many tokens are read as it lists
};

void PrintTo(const TokenCase& c, std::ostream* out) {
  *out << c.name;
}

class ScannerTokens : public testing::TestWithParam<TokenCase> {};

TEST_P(ScannerTokens, YieldsTheTokensOfTheInput) {
  TestScanner scan(GetParam().input);
  EXPECT_EQ(scan.tokens(word_count(GetParam().expected)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Matching, ScannerTokens,
    testing::Values(
        TokenCase{"Empty", "", "0 0"}, TokenCase{"WhitespaceOnly", " \t\n\n  ", "0"},
        TokenCase{"ZeroAgainAfterEnd", "x", "ID:x 0 0 0"},
        TokenCase{"Keywords", "begin end input output while do function main var",
                  "KW_BEGIN KW_END KW_INPUT KW_OUTPUT KW_WHILE KW_DO KW_FUNCTION KW_MAIN KW_VAR 0"},
        TokenCase{"KeywordLookalikes", "Begin BEGIN beginx while1 en",
                  "ID:Begin ID:BEGIN ID:beginx ID:while1 ID:en 0"},
        TokenCase{"Comparisons", "== => >= <= != > < ! = !a",
                  "'=' '=' '=' GT_OP GE_OP LE_OP NE_OP GT_OP LT_OP 33 '=' 33 ID:a 0"},
        TokenCase{
            "Punctuation", "x=y+1-z*(2);f(a,b)",
            "ID:x '=' ID:y '+' NUM:1 '-' ID:z '*' '(' NUM:2 ')' ';' ID:f '(' ID:a ',' ID:b ')' 0"},
        TokenCase{"Underscore", "x_y", "ID:x 95 ID:y 0"},
        TokenCase{"Numbers", "12ab 007 0", "NUM:12 ID:ab NUM:7 NUM:0 0"},
        TokenCase{"NumbersWrap", "4294967297 2147483648 4294967295 2147483647",
                  "NUM:1 NUM:-2147483648 NUM:-1 NUM:2147483647 0"},
        TokenCase{"LongNumbersWrap", "1" + std::string(31, '0') + " 1" + std::string(32, '0') + "7",
                  "NUM:-2147483648 NUM:7 0"},
        TokenCase{"OtherBytes", "\r\f\v.\"{}\x7f", "13 12 11 46 34 123 125 127 0"},
        TokenCase{"HighBytesAreNegative", "\x80\xe9\xff", "-128 -23 -1 0"},
        TokenCase{"CrLfIsNewline", "x\r\ny\r\n", "ID:x ID:y 0"},
        TokenCase{"LoneCrIsOtherByte", "x\ry\r", "ID:x 13 ID:y 13 0"},
        TokenCase{"CrBeforeCrLf", "\r\r\n", "13 0"},
        TokenCase{"NulInsideData", "a\0b c"s, "ID:a 0 ID:b ID:c 0 0"},
        TokenCase{"NulsOnly", "\0\0"s, "0 0 0"},
        TokenCase{"NulAfterNumberAtEnd", "12\0"s, "NUM:12 0 0"},
        TokenCase{"NulAfterWhitespace", "  \0x"s, "0 ID:x 0"},
        TokenCase{"NumberAcrossFirstRead", spaces(8190) + "12345 x", "NUM:12345 ID:x 0"},
        TokenCase{"KeywordAcrossFirstRead", spaces(8189) + "begin", "KW_BEGIN 0"},
        TokenCase{"OperatorAcrossFirstRead", spaces(8191) + ">=", "GE_OP 0"},
        TokenCase{"NulEndsFirstRead", spaces(8191) + "\0x"s, "0 ID:x 0"},
        TokenCase{"NulBeginsSecondRead", spaces(8191) + "a\0b"s, "ID:a 0 ID:b 0"},
        TokenCase{"CrLfAcrossFirstRead", "x" + spaces(8190) + "\r\ny", "ID:x ID:y 0"},
        TokenCase{"LoneCrEndsFirstRead", spaces(8191) + "\rx", "13 ID:x 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The tokens of a text as the language defines them, written out directly
// from the token rows for comparison: CR LF read as LF, a word of letters and
// digits is a keyword when a keyword row spells it and a name otherwise, the
// longest fixed spelling among the other tokens, a NUL byte as a token of
// code 0.
std::string tokens_by_definition(std::string text) {
  static const std::vector<std::string> kKeywords = support::keywords();
  static const std::vector<std::string> kSymbols = [] {
    std::vector<std::string> symbols;
    for (const std::string& s : support::fixed_spellings())
      if (!std::isalpha(static_cast<unsigned char>(s[0]))) symbols.push_back(s);
    return symbols;
  }();
  auto name_of = [](const std::string& spelling) {
    return support::token_name(support::token_row(spelling).token);
  };
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
  std::string all;
  auto emit = [&all](const std::string& token) { all += token + " "; };
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t end = i + 1;
    if (c == ' ' || c == '\t' || c == '\n') {
      ++i;
      continue;
    }
    const std::string* longest = nullptr;
    for (const std::string& symbol : kSymbols)
      if (text.compare(i, symbol.size(), symbol) == 0 &&
          (longest == nullptr || symbol.size() > longest->size()))
        longest = &symbol;
    if (std::isalpha(c)) {
      while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
      std::string word = text.substr(i, end - i);
      bool keyword = std::find(kKeywords.begin(), kKeywords.end(), word) != kKeywords.end();
      emit(keyword ? name_of(word) : "ID:" + word);
    } else if (std::isdigit(c)) {
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      emit("NUM:" + std::to_string(wrapped_value(text.substr(i, end - i))));
    } else if (longest != nullptr) {
      end = i + longest->size();
      emit(name_of(*longest));
    } else {
      emit(std::to_string(static_cast<signed char>(c)));
    }
    i = end;
  }
  return all + "0";
}

// Random texts with long runs, NULs and CRs, so tokens fall across reads and
// refills at every kind of place: every fixed token, and the texts that come
// near one (a keyword extended or capitalised, a prefix of an operator, bytes
// outside the language, numbers that wrap).
std::string random_text(unsigned seed) {
  static const std::vector<std::string> kPieces = [] {
    std::vector<std::string> pieces = support::fixed_spellings();
    for (const char* near : {"whilex", "x1", "Var", " ", "\n", "\r\n", "\r", "\t", "!", "_", "\xe9",
                             "0", "4294967297"})
      pieces.push_back(near);
    return pieces;
  }();
  const unsigned nul_piece = static_cast<unsigned>(kPieces.size());
  std::string text;
  unsigned state = seed;
  auto next = [&state] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7fff; };
  while (text.size() < 40000) {
    unsigned piece = next() % (nul_piece + 1);
    if (piece == nul_piece) {
      text += '\0';
    } else if (next() % 300 == 0) {
      unsigned length = next() % 20000;
      text += std::string(length, " 7\n"[next() % 3]);
    } else {
      text += kPieces[piece];
      // Words stay apart, so no identifier outgrows its slot.
      if (std::isalpha(static_cast<unsigned char>(kPieces[piece][0]))) text += " \n;\r"[next() % 4];
    }
  }
  return text;
}

class ScannerAgainstDefinition : public testing::TestWithParam<unsigned> {};

TEST_P(ScannerAgainstDefinition, YieldsTheDefinedTokens) {
  std::string text = random_text(GetParam());
  std::string expected = tokens_by_definition(text);
  TestScanner scan(text);
  std::string got = scan.tokens(word_count(expected));
  if (got != expected) {
    size_t at = std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
    ADD_FAILURE() << got.substr(at > 60 ? at - 60 : 0, 140) << "\n"
                  << expected.substr(at > 60 ? at - 60 : 0, 140);
  }
  EXPECT_TRUE(got == expected) << "first difference at "
                               << std::mismatch(got.begin(), got.end(), expected.begin()).first -
                                      got.begin();
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScannerAgainstDefinition, testing::Range(1u, 17u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

TEST(ScannerTokens, KeepsTheTextOfTheLastToken) {
  TestScanner scan("  while1 >= 42");
  EXPECT_EQ(scan.next(), "ID:while1");
  EXPECT_STREQ(scan.scanner.text, "while1");
  EXPECT_EQ(scan.next(), "GE_OP");
  EXPECT_STREQ(scan.scanner.text, ">=");
  EXPECT_EQ(scan.scanner.leng, 2);
  EXPECT_EQ(scan.next(), "NUM:42");
  EXPECT_STREQ(scan.scanner.text, "42");
}

// A CR LF source scans exactly like its LF twin wherever a read ends.
class ScannerLineEnds : public testing::TestWithParam<int> {};

TEST_P(ScannerLineEnds, CrLfScansLikeLf) {
  std::string lines = "begin a\nb\n\nend\n" + std::string(10000, '\n') + "x\n";
  std::string crlf;
  for (char c : lines) crlf += c == '\n' ? "\r\n" : std::string(1, c);
  std::string padding = spaces(GetParam());
  TestScanner lf(padding + lines);
  TestScanner cr(padding + crlf);
  TestScanner cr_in_memory(padding + crlf, InMemory{});
  const std::string expected = "KW_BEGIN ID:a ID:b KW_END ID:x 0";
  EXPECT_EQ(lf.tokens(6), expected);
  EXPECT_EQ(cr.tokens(6), expected);
  EXPECT_EQ(cr_in_memory.tokens(6), expected);
  EXPECT_EQ(cr_in_memory.scanner.location.line, lf.scanner.location.line);
  EXPECT_EQ(cr_in_memory.scanner.location.offset, lf.scanner.location.offset);
}

// Text in memory reads like a file of the same bytes, NUL bytes, refills and
// growth included; an empty text is an empty source, not standard input.
TEST(ScannerText, ReadsLikeAFileOfTheSameBytes) {
  const std::string digits(20000, '7');
  for (const std::string& bytes : {std::string(), "begin a\0b 12"s, spaces(9000) + digits + " x",
                                   repeated("while (a >= 1) do;\n", 900)}) {
    TestScanner file(bytes);
    TestScanner memory(bytes, InMemory{});
    const int count = word_count(bytes) * 8 + 2;
    EXPECT_EQ(memory.tokens(count), file.tokens(count));
  }
}

INSTANTIATE_TEST_SUITE_P(Padding, ScannerLineEnds, testing::Range(8180, 8193),
                         [](const auto& info) { return "Padding" + std::to_string(info.param); });

struct GrowthCase {
  const char* name;
  std::string input;
  std::string expected;
  uint32_t capacity;
};

void PrintTo(const GrowthCase& c, std::ostream* out) {
  *out << c.name;
}

class ScannerBuffer : public testing::TestWithParam<GrowthCase> {};

TEST_P(ScannerBuffer, GrowsOnlyForAMatchThatDoesNotFit) {
  TestScanner scan(GetParam().input);
  EXPECT_EQ(scan.tokens(word_count(GetParam().expected)), GetParam().expected);
  EXPECT_EQ(scan.capacity(), GetParam().capacity);
}

INSTANTIATE_TEST_SUITE_P(
    Growth, ScannerBuffer,
    testing::Values(
        GrowthCase{"ShortTokens", repeated("ab ", 10000), repeated("ID:ab ", 10000) + "0", 16384},
        // Whitespace is dropped at each refill, never carried.
        GrowthCase{"LongWhitespace", spaces(40000) + "x", "ID:x 0", kInitialBufferCapacity},
        GrowthCase{"LongWhitespaceWithLines", repeated(spaces(99) + "\n", 400) + "x", "ID:x 0",
                   kInitialBufferCapacity},
        GrowthCase{"LongNumber", std::string(20000, '7'),
                   "NUM:" + std::to_string(wrapped_value(std::string(20000, '7'))) + " 0", 32768},
        GrowthCase{"NumberOfMegabytes", std::string(3 << 20, '7') + " x",
                   "NUM:" + std::to_string(wrapped_value(std::string(3 << 20, '7'))) + " ID:x 0",
                   4u << 20}),
    [](const auto& info) { return std::string(info.param.name); });

// A refill reads at most 8192 bytes, and never more than the room left
// behind the pending text with one byte to spare.
TEST(ScannerBuffer, ReadsBlocksOfAtMost8192Bytes) {
  TestScanner short_first(std::string("1") + spaces(30000));
  EXPECT_EQ(short_first.next(), "NUM:1");
  EXPECT_EQ(short_first.scanner.current_buffer->length, 8192);
  std::string digits(8192, '9');
  TestScanner long_first(digits + spaces(30000));
  EXPECT_EQ(long_first.next(), "NUM:" + std::to_string(wrapped_value(digits)));
  EXPECT_EQ(long_first.scanner.current_buffer->length, 8192 + 8191);
}

// On a terminal a read stops after a newline, so the tokens of a line come
// back before the next line is read.
TEST(ScannerTerminal, ReadsOneLineAtATime) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no terminal";
  std::FILE* in = fdopen(slave, "r");
  std::setvbuf(in, nullptr, _IONBF, 0);  // every byte the scanner takes leaves the terminal
  const char kLines[] = "begin x\nend\n";
  ASSERT_EQ(write(master, kLines, sizeof kLines - 1), ssize_t(sizeof kLines - 1));
  TestScanner scan(in);
  int unread = -1;
  EXPECT_EQ(scan.tokens(2), "KW_BEGIN ID:x");
  EXPECT_TRUE(scan.scanner.current_buffer->interactive);
  EXPECT_EQ(scan.scanner.current_buffer->length, 8);
  ASSERT_EQ(ioctl(slave, FIONREAD, &unread), 0);
  EXPECT_EQ(unread, 4);
  EXPECT_EQ(scan.next(), "KW_END");
  ASSERT_EQ(ioctl(slave, FIONREAD, &unread), 0);
  EXPECT_EQ(unread, 0);
  close(master);
}

// A failure stops the scanner: it reports the message, and from then on
// returns end of input.
TEST(ScannerFailure, ReadErrorIsFatal) {
  TestScanner scan(std::fopen(testing::TempDir().c_str(), "r"));
  EXPECT_EQ(scan.tokens(2), "0 0");
  EXPECT_EQ(scan.failure(), "input in flex scanner failed");
}

TEST(ScannerLimits, IdentifierOf107BytesFitsAnd108IsFatal) {
  std::string longest(107, 'a');
  TestScanner scan(longest + " " + longest);
  EXPECT_EQ(scan.tokens(3), "ID:" + longest + " ID:" + longest + " 0");
  EXPECT_EQ(scan.failure(), "");
  TestScanner too_long(longest + "b x");
  EXPECT_EQ(too_long.tokens(2), "0 0");
  EXPECT_EQ(too_long.failure(), "translation limit exceeded: identifier longer than 107 bytes");
}

std::string distinct_identifiers(int count) {
  std::string names;
  for (int i = 1; i <= count; ++i) names += "v" + std::to_string(i) + ",v1 ";
  return names;
}

TEST(ScannerLimits, NinetyNineIdentifiersFitAndTheHundredthIsFatal) {
  TestScanner scan(distinct_identifiers(99));
  for (int i = 0; i < 4 * 99; ++i) scan.next();
  EXPECT_EQ(scan.next(), "0");
  EXPECT_EQ(scan.table->last_used, 99);
  EXPECT_EQ(scan.failure(), "");
  TestScanner one_more(distinct_identifiers(100));
  while (one_more.next() != "0") {
  }
  EXPECT_EQ(one_more.failure(),
            "translation limit exceeded: more than 99 distinct identifiers in one function");
  EXPECT_EQ(one_more.table->last_used, 99);
}

// A scanner given no stream reads standard input; that touches process
// state, so it runs in a child.
int scan_standard_input() {
  std::FILE* source = file_holding("alpha + 42 alpha");
  if (dup2(fileno(source), STDIN_FILENO) < 0) return 10;
  auto table = std::make_unique<IdentifierTable>();
  Scanner scanner;
  scanner.identifiers = table.get();
  if (scanner.lex() != ID || std::strcmp(scanner.value.id, "alpha") != 0) return 11;
  const char* alpha = scanner.value.id;
  if (alpha != table->slots[1]) return 12;
  if (scanner.lex() != '+' || scanner.value.id != alpha) return 13;
  if (scanner.lex() != NUM || scanner.value.num != 42) return 14;
  if (scanner.lex() != ID || scanner.value.id != alpha) return 15;
  if (scanner.lex() != 0 || scanner.in != stdin) return 16;
  scanner.release();
  return 0;
}

TEST(ScannerStandardInput, ReadsStandardInputWhenGivenNoStream) {
  EXPECT_EXIT(std::exit(scan_standard_input()), testing::ExitedWithCode(0), "");
}

}  // namespace
