// What a user gets from vostrel for hostile or unusual input where a fixed
// case cannot say it: every byte value in several places of a program, a
// carriage return at every place around the end of a read, and a source that
// arrives through a pipe or is typed at a terminal. (Fixed sources read from
// a path are end-to-end cases in tests/golden/.) Each case runs the real
// program in a fresh directory (robust_outcome.h) and checks its standard
// output, standard error, exit status and "output.c".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/robust_outcome.h"
#include "tests/support.h"

namespace {

using robust::Feed;
using robust::Invocation;
using robust::Outcome;

const std::string kProgram =
    "main function = f;\n"
    "function f ( input a )\n"
    "begin\n"
    "  var x;\n"
    "  x = 1 + 2;\n"
    "  output x;\n"
    "end\n";

const std::string kParseError = "/*parse error\n\t\t*/";

const std::string kHeader(support::kOutputHeader);
const std::string kWrapperOfF = support::wrapper_main("f", 1);

// The translation of kProgram.
const std::string kProgramC =
    kHeader + "int f(int a)\n{\nint x;\n\nx = 1 + 2; \nreturn x;\n}\n\n\n" + kWrapperOfF;

// kProgram stopped by a syntax error inside its statement: the function is
// recorded, its statements are not (they are stored only at "output").
const std::string kNoStatementsC =
    kHeader + "int f(int a)\n{\nint x;\n\nreturn ;\n}\n\n\n" + kWrapperOfF;

// The same error right after its statement's ';': the statement list before
// the error has been reduced, so that statement is recorded.
const std::string kOneStatementC =
    kHeader + "int f(int a)\n{\nint x;\n\nx = 1; \nreturn ;\n}\n\n\n" + kWrapperOfF;

// A syntax error before the header was complete.
const std::string kNothingC = kHeader + support::wrapper_without_main("undefined");

// A syntax error right after the header.
const std::string kHeaderOnlyC = kHeader + support::wrapper_without_main("f");

// kProgram with `insert` just before the "+" of its statement.
std::string program_with_inside(const std::string& insert) {
  std::string source = kProgram;
  source.insert(source.find("+ 2"), insert);
  return source;
}

std::string vostrel() {
  return VOSTREL_PROGRAM;
}

Outcome run(const std::string& source, Feed feed = Feed::path) {
  Invocation how;
  how.source = source;
  how.feed = feed;
  return robust::run_vostrel(vostrel(), how);
}

// ---------------------------------------------------------------------------
// Every byte value, in four places. A byte is whitespace (tab, newline,
// space, and a carriage return right before a newline), an end byte (NUL and
// 128 to 255 end the source where they stand), or anything else, which no
// place here can accept (a ';' inside the statement ends it first, so that
// statement is kept).

enum class Place { alone, before_program, inside_statement, after_program };

struct BytePlace {
  const char* name;
  Place place;
};

void PrintTo(const BytePlace& p, std::ostream* os) {
  *os << p.name;
}

std::string source_for(Place place, char byte) {
  const std::string b(1, byte);
  switch (place) {
    case Place::alone:
      return b;
    case Place::before_program:
      return b + "\n" + kProgram;
    case Place::inside_statement:
      return program_with_inside(b + " ");
    case Place::after_program:
      return kProgram + b + "\n";
  }
  return b;
}

struct Expected {
  std::string out;
  const std::string* output_c;
};

Expected expected_for(Place place, int byte) {
  const bool newline_follows = place == Place::before_program || place == Place::after_program;
  const bool white =
      byte == ' ' || byte == '\t' || byte == '\n' || (byte == '\r' && newline_follows);
  const bool ends_source = byte == 0 || byte >= 128;
  switch (place) {
    case Place::alone:
      return {kParseError, &kNothingC};
    case Place::before_program:
      return white ? Expected{"", &kProgramC} : Expected{kParseError, &kNothingC};
    case Place::inside_statement:
      if (white) return {"", &kProgramC};
      return {kParseError, byte == ';' ? &kOneStatementC : &kNoStatementsC};
    case Place::after_program:
      return white || ends_source ? Expected{"", &kProgramC} : Expected{kParseError, &kProgramC};
  }
  return {};
}

class EveryByte : public testing::TestWithParam<BytePlace> {};

TEST_P(EveryByte, GivesTheOutcomeOfItsClass) {
  const Place place = GetParam().place;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    const Outcome got = run(source_for(place, static_cast<char>(byte)));
    const Expected want = expected_for(place, byte);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, want.out);
    ASSERT_EQ(got.exit_status, want.out.empty() ? 0 : 1) << "1 after a parse error";
    EXPECT_EQ(got.output_c, *want.output_c);
  }
}

INSTANTIATE_TEST_SUITE_P(BadInput, EveryByte,
                         testing::Values(BytePlace{"alone", Place::alone},
                                         BytePlace{"before_program", Place::before_program},
                                         BytePlace{"inside_statement", Place::inside_statement},
                                         BytePlace{"after_program", Place::after_program}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A carriage return around the end of a read, and sources that arrive
// through a pipe or a terminal.

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A carriage return as the last byte of one read and its newline as the first
// of the next: the pair still reads as one newline, and a carriage return
// followed by anything else is still a byte of its own.
TEST(BadInput, CarriageReturnAtTheEndOfARead) {
  const std::string header = "main function = f;";
  const std::string rest = replace_all(kProgram.substr(header.size() + 1), "\n", "\r\n");
  for (size_t at = 8189; at <= 8195; ++at) {
    SCOPED_TRACE("carriage return at byte " + std::to_string(at));
    const std::string padded = header + std::string(at - header.size(), ' ');
    const Outcome pair = run(padded + "\r\n" + rest);
    EXPECT_EQ(pair.out, "");
    EXPECT_EQ(pair.output_c, kProgramC);
    const Outcome alone = run(padded + "\r " + rest);
    EXPECT_EQ(alone.out, kParseError);
    EXPECT_EQ(alone.output_c, kHeaderOnlyC);
  }
}

struct Row {
  const char* name;
  std::string (*source)();
  Feed feed;
  std::string out;
  const std::string* output_c;
};

// clang-format off
std::vector<Row> rows() {
  return {
      {"pipe_longer_than_its_buffer",
       [] { return replace_all(kProgram, "\n", repeated(" \t", 20000) + "\n"); }, Feed::pipe,
       "", &kProgramC},
      {"pipe_with_syntax_error", [] { return program_with_inside("$"); }, Feed::pipe,
       kParseError, &kNoStatementsC},
      {"terminal_lines_then_eof", [] { return kProgram; }, Feed::terminal,
       "", &kProgramC},
      {"terminal_eof_inside_function", [] { return kProgram.substr(0, kProgram.find("  x = ")); },
       Feed::terminal, kParseError, &kNoStatementsC},
  };
}
// clang-format on

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

class PipeOrTerminal : public testing::TestWithParam<Row> {};

TEST_P(PipeOrTerminal, GivesTheUserThisOutcome) {
  const Row& row = GetParam();
  const Outcome got = run(row.source(), row.feed);
  ASSERT_FALSE(got.hung);
  EXPECT_EQ(got.exit_status, row.out.empty() ? 0 : 1) << "1 after a parse error";
  EXPECT_EQ(got.out, row.out);
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.output_c, *row.output_c);
}

INSTANTIATE_TEST_SUITE_P(BadInput, PipeOrTerminal, testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
