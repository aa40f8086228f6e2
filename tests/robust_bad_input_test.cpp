// What a user gets from vostrel for hostile or unusual input: every byte
// value in several places of a program, foreign line ends, the ways a source
// can arrive (path, pipe, terminal), the translation limits at and one past
// their boundaries, a huge token, and an "output.c" that cannot be written.
// Each case runs the real program in a fresh directory (robust_outcome.h) and
// checks its standard output, standard error, exit status and "output.c".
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
const std::string kStackOverflow = "/*parser stack overflow\n\t\t*/";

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
    ASSERT_EQ(got.exit_status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, want.out);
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
// Whole-run cases: a source, how it arrives, and what the user must get.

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

// "x = ((...(1)...))" nested `depth` deep in kProgram's statement.
std::string nested(int depth) {
  std::string source = kProgram;
  source.replace(source.find("1 + 2"), 5, repeated("(", depth) + "1" + repeated(")", depth));
  return source;
}

// One function that declares the given number of distinct variables.
std::string distinct_variables(int count) {
  std::string list = "v1";
  for (int i = 2; i <= count; ++i) list += ", v" + std::to_string(i);
  return "main function = f;\nfunction f ( input )\nbegin\n  var " + list +
         ";\n  v1 = 1;\n  output v1;\nend\n";
}

std::string functions(int count) {
  std::string source = "main function = f1;\n";
  for (int i = 1; i <= count; ++i)
    source += "function f" + std::to_string(i) + " ( input ) begin var x; x = 1; output x; end\n";
  return source;
}

// kProgram's statement assigning a call of a function named `length` bytes long.
std::string call_named(size_t length) {
  std::string source = kProgram;
  source.replace(source.find("1 + 2"), 5, "g" + std::string(length - 1, 'q') + "()");
  return source;
}

std::string huge_number() {
  std::string source = kProgram;
  source.replace(source.find("1 + 2"), 5, std::string(50'000'000, '9'));
  return source;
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
  void (*prepare)(const robust::fs::path&);
  int exit_status;
  std::string out;
  std::string err;
  std::vector<std::string> output_has;  // empty: "output.c" must be left alone
  bool whole_output;                    // output_has[0] is the whole file
};

void link_output_to_full_device(const robust::fs::path& dir) {
  robust::fs::remove(dir / "output.c");
  robust::fs::create_symlink("/dev/full", dir / "output.c");
}

const std::string kUndeclaredCall = "/*Undeclared function in function call\n\t\t*/";

// clang-format off
std::vector<Row> rows() {
  const auto path = Feed::path;
  return {
      {"crlf_line_ends", [] { return replace_all(kProgram, "\n", "\r\n"); }, path, nullptr,
       0, "", "", {kProgramC}, true},
      {"cr_line_ends", [] { return replace_all(kProgram, "\n", "\r"); }, path, nullptr,
       0, kParseError, "", {kHeaderOnlyC}, true},
      {"cr_at_end_of_file", [] { return kProgram + "\r"; }, path, nullptr,
       0, kParseError, "", {kProgramC}, true},
      {"pipe_longer_than_its_buffer",
       [] { return replace_all(kProgram, "\n", repeated(" \t", 20000) + "\n"); }, Feed::pipe, nullptr,
       0, "", "", {kProgramC}, true},
      {"pipe_with_syntax_error", [] { return program_with_inside("$"); }, Feed::pipe, nullptr,
       0, kParseError, "", {kNoStatementsC}, true},
      {"terminal_lines_then_eof", [] { return kProgram; }, Feed::terminal, nullptr,
       0, "", "", {kProgramC}, true},
      {"terminal_eof_inside_function", [] { return kProgram.substr(0, kProgram.find("  x = ")); },
       Feed::terminal, nullptr,
       0, kParseError, "", {kNoStatementsC}, true},
      {"identifier_of_107_bytes", [] { return call_named(107); }, path, nullptr,
       0, kUndeclaredCall, "", {"x = 0/*Undeclared function in function call*/; \n"}, false},
      {"identifier_of_108_bytes", [] { return call_named(108); }, path, nullptr,
       2, "", "translation limit exceeded: identifier longer than 107 bytes\n", {}, false},
      {"distinct_identifiers_99", [] { return distinct_variables(99); }, path, nullptr,
       0, "", "", {"int v1, v2, v3, ", "v98, v99;\n\nv1 = 1; \nreturn v1;\n}"}, false},
      {"functions_100", [] { return functions(100); }, path, nullptr,
       0, "", "", {"int f1()\n", "int f100()\n{\nint x;\n\nx = 1; \nreturn x;\n}\n\n\nmain(argc",
                   "\tprintf(\"%d\\n\", f1());\n"}, false},
      {"number_of_50_megabytes", huge_number, path, nullptr,
       0, "", "", {"\nx = -1; \n"}, false},
      {"nesting_9977_hits_the_text_limit", [] { return nested(9977); }, path, nullptr,
       2, "", "translation limit exceeded: text longer than 999 bytes\n", {}, false},
      {"nesting_9979_overflows_at_the_number", [] { return nested(9979); }, path, nullptr,
       0, kStackOverflow, "", {kNoStatementsC}, true},
      {"output_on_a_full_device", [] { return kProgram; }, path, link_output_to_full_device,
       1, "", "vostrel: cannot write output.c: No space left on device\n", {}, false},
  };
}
// clang-format on

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

class WholeRun : public testing::TestWithParam<Row> {};

TEST_P(WholeRun, GivesTheUserThisOutcome) {
  const Row& row = GetParam();
  if (row.prepare == link_output_to_full_device && !robust::fs::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full here";
  Invocation how;
  how.source = row.source();
  how.feed = row.feed;
  if (row.prepare) how.prepare = row.prepare;
  const Outcome got = robust::run_vostrel(vostrel(), how);
  ASSERT_FALSE(got.hung);
  EXPECT_EQ(got.exit_status, row.exit_status);
  EXPECT_EQ(got.out, row.out);
  EXPECT_EQ(got.err, row.err);
  if (row.output_has.empty()) {
    EXPECT_FALSE(got.output_written) << got.output_c.substr(0, 200);
  } else if (row.whole_output) {
    EXPECT_EQ(got.output_c, row.output_has[0]);
  } else {
    for (const std::string& part : row.output_has)
      EXPECT_NE(got.output_c.find(part), std::string::npos) << "missing: " << part;
    EXPECT_TRUE(robust::violations(got).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(BadInput, WholeRun, testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
