// The formatter on every end-to-end input, the sample, the examples and
// generated programs: the layout keeps the tokens, formats to itself, and is
// the layout the sample and the examples are written in; a source the
// grammar refuses is refused with the parse's own error.
#include "vostrel/format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "library/source_tokens.h"
#include "scanner/identifier_table.h"
#include "tests/robust_mutation.h"
#include "tests/robust_program.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "CODE:TEXT" per token, the end of input included.
std::vector<std::string> token_texts(std::string_view source) {
  std::vector<std::string> found;
  for (const vostrel::SourceToken& t : vostrel::scan_tokens(source))
    found.push_back(std::to_string(t.code) + ":" + std::string(t.text));
  return found;
}

// The promises for one source, whatever it is.
void check_format(const std::string& source, const std::string& name) {
  SCOPED_TRACE(name);
  const vostrel::FormatResult result = vostrel::format_source(source);
  vostrel::SyntaxError error;
  const bool parses = vostrel::check_syntax(vostrel::scan_tokens(source), error);
  if (!result.formatted) {
    EXPECT_FALSE(result.error.empty());
    EXPECT_GE(result.line, 1);
    if (!parses) {
      EXPECT_EQ(result.error, error.message);
      EXPECT_EQ(result.line, error.where.line);
      EXPECT_EQ(result.column, error.where.column);
    }
    return;
  }
  EXPECT_TRUE(parses);
  EXPECT_EQ(token_texts(result.text), token_texts(source));
  const vostrel::FormatResult again = vostrel::format_source(result.text);
  ASSERT_TRUE(again.formatted);
  EXPECT_EQ(again.text, result.text);
}

std::vector<fs::path> sources_under(const fs::path& folder, const std::string& file_name) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename() == file_name) found.push_back(entry.path());
  return found;
}

TEST(Format, EveryGoldenInputKeepsItsTokensAndIsIdempotent) {
  const auto inputs = sources_under(fs::path(VOSTREL_SOURCE_DIR) / "tests/golden", "input.src");
  ASSERT_FALSE(inputs.empty());
  for (const fs::path& input : inputs) check_format(read_file(input), input.string());
}

TEST(Format, TheSampleAndTheExamplesAreInTheCanonicalLayout) {
  std::vector<fs::path> sources = {fs::path(VOSTREL_SOURCE_DIR) / "samples/fennick.src"};
  for (const auto& entry : fs::directory_iterator(fs::path(VOSTREL_SOURCE_DIR) / "examples"))
    if (entry.path().extension() == ".src") sources.push_back(entry.path());
  for (const fs::path& path : sources) {
    SCOPED_TRACE(path.string());
    const std::string source = read_file(path);
    const vostrel::FormatResult result = vostrel::format_source(source);
    ASSERT_TRUE(result.formatted) << result.error;
    EXPECT_EQ(result.text, source);
  }
}

TEST(Format, GeneratedProgramsValidAndMutated) {
  robust::Random random(20261216);
  robust::ProgramGenerator generator(random);
  for (int i = 0; i < 200; ++i) {
    robust::Program program = generator.program();
    if (i % 2 == 1) robust::mutate(program, random);
    std::string source = robust::join(program.tokens, random);
    // A carriage return is no blank to the scanner, so only a valid program
    // without one must format.
    const bool valid = i % 2 == 0;
    if (valid) std::erase(source, '\r');
    check_format(source, "program " + std::to_string(i) + ":\n" + source);
    if (valid) {
      EXPECT_TRUE(vostrel::format_source(source).formatted) << source;
    }
  }
}

struct LayoutCase {
  const char* name;
  const char* source;
  const char* formatted;  // null when refused
};

const LayoutCase kLayoutCases[] = {
    {"header_only", "main   function=f ;", "main function = f;\n"},
    {"no_parameters_call_and_doubled_assign",
     "main function = f; function f(input)begin var x;x==g( );(x)*2;output x;end",
     "main function = f;\n\nfunction f ( input )\nbegin\n  var x;\n  x == g();\n  (x) * 2;\n"
     "  output x;\nend\n"},
    {"nested_loops",
     "main function=f;function f(input a,b)begin var x;while(a>b)do begin while(a!=1)do "
     "begin a=a-1;end;end;output x;end",
     "main function = f;\n\nfunction f ( input a, b )\nbegin\n  var x;\n  while ( a > b ) do\n"
     "  begin\n    while ( a != 1 ) do\n    begin\n      a = a - 1;\n    end;\n  end;\n"
     "  output x;\nend\n"},
    {"parse_error", "main function = f;\nfunction f ( input a )\nbegin var x; x = a + ;", nullptr},
    {"end_byte_after_program", "main function = f;\n\x01\x80 trailing", nullptr},
};

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, IsTheCanonicalOne) {
  const LayoutCase& c = GetParam();
  const vostrel::FormatResult result = vostrel::format_source(c.source);
  if (c.formatted == nullptr) {
    EXPECT_FALSE(result.formatted);
    return;
  }
  ASSERT_TRUE(result.formatted) << result.error;
  EXPECT_EQ(result.text, c.formatted);
}

INSTANTIATE_TEST_SUITE_P(Format, Layout, testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Format, ARefusalNamesThePlaceAndTheToken) {
  const vostrel::FormatResult result =
      vostrel::format_source("main function = f;\nfunction f ( input a )\nbegin var x; x = a + ;");
  ASSERT_FALSE(result.formatted);
  EXPECT_EQ(result.error, "parse error: unexpected ';'");
  EXPECT_EQ(result.line, 3);
  EXPECT_EQ(result.column, 22);
}

// A translation limit stops the translation, not the layout: the tokens
// after it are laid out all the same, and a syntax error after it still
// refuses the source.
TEST(Format, ASourcePastATranslationLimitIsLaidOutAndStillParsed) {
  const std::string name(kMaxIdentifierLength + 1, 'n');
  const std::string head = "main function=f;function f(input a)begin var x;x=";
  const std::string source = head + name +
                             "+1;while(a>1)do begin a=g(a);end;output x;end function g(input)"
                             "begin var y;y=1;output y;end";
  const vostrel::FormatResult result = vostrel::format_source(source);
  ASSERT_TRUE(result.formatted) << result.error;
  EXPECT_EQ(result.text,
            "main function = f;\n\nfunction f ( input a )\nbegin\n  var x;\n  x = " + name +
                " + 1;\n  while ( a > 1 ) do\n  begin\n    a = g(a);\n  end;\n"
                "  output x;\nend\n\nfunction g ( input )\nbegin\n  var y;\n"
                "  y = 1;\n  output y;\nend\n");

  const vostrel::FormatResult broken = vostrel::format_source(head + name + "+;");
  ASSERT_FALSE(broken.formatted);
  EXPECT_EQ(broken.error, "parse error: unexpected ';'");
  EXPECT_EQ(broken.column, static_cast<int32_t>(head.size() + name.size() + 2));
}

// The formatter of a stream on the source in a memory stream: what a
// stream reads block by block must be what the text in memory gives.
vostrel::FormatResult format_as_stream(const std::string& source, long* read = nullptr) {
  std::string copy = source;
  std::FILE* stream = fmemopen(copy.data(), copy.size(), "r");
  if (stream == nullptr) return {};
  vostrel::FormatResult result = vostrel::format_stream(stream);
  if (read != nullptr) *read = std::ftell(stream);
  std::fclose(stream);
  return result;
}

// Tokens, blanks and line ends across the stream's blocks of 64 KiB, and
// tokens longer than a block: the same results as in memory.
TEST(Format, AStreamReadInBlocksFormatsAsTheTextInMemory) {
  const std::string gap(70000, ' ');
  const std::string program =
      "main function = f;function f(input a)begin var x;x = a + 1;output x;end";
  const std::string name(200000, 'n');
  const std::string digits(150000, '7');
  struct Case {
    const char* what;
    std::string source;
  } cases[] = {
      {"blanks between every token",
       [&] {
         std::string spaced;
         for (const std::string& token : token_texts(program)) {
           spaced += gap + token.substr(token.find(':') + 1);
         }
         return spaced;
       }()},
      {"CR LF across a block's end",
       std::string(65535, ' ') + "main function = f;\r\n" + program.substr(18) + "\r\n"},
      {"a name and a number longer than a block",
       "main function = f;function f(input a)begin var x;x = " + name + " + " + digits +
           ";output x;end"},
      {"an error after many blocks", gap + gap + program + ";"},
      {"a NUL after many blocks", gap + program + gap + std::string(1, '\0') + "rest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const vostrel::FormatResult in_memory = vostrel::format_source(c.source);
    const vostrel::FormatResult streamed = format_as_stream(c.source);
    EXPECT_EQ(streamed.formatted, in_memory.formatted);
    EXPECT_EQ(streamed.text, in_memory.text);
    EXPECT_EQ(streamed.error, in_memory.error);
    EXPECT_EQ(streamed.quoted_line, in_memory.quoted_line);
    EXPECT_EQ(std::tie(streamed.line, streamed.column, streamed.end_line, streamed.end_column),
              std::tie(in_memory.line, in_memory.column, in_memory.end_line, in_memory.end_column));
  }
}

// A syntax error ends the reading: a stream is read no further than the
// block that holds the end of the error's line.
TEST(Format, ARefusalReadsTheStreamNoFurtherThanItsLine) {
  const std::string source = "main function = f;\n)\n" + std::string(10 << 20, ' ');
  long read = 0;
  const vostrel::FormatResult result = format_as_stream(source, &read);
  ASSERT_FALSE(result.formatted);
  EXPECT_EQ(result.error, "parse error: unexpected ')'");
  EXPECT_EQ(result.quoted_line, ")");
  EXPECT_LE(read, 1 << 17);
}

}  // namespace
