/*
 * Checks the C text that write_program makes from a FunctionTable, and how write_output_file puts
 * such text on disk. For the in-memory tests, fill or direct add calls load a table, render turns
 * it into a string and a main index, and these are held against hand-built text that starts with
 * kHeader. The disk tests run a helper in a child process through EXPECT_EXIT, since that helper
 * changes directory and ends by exiting. The parent then judges the child by its exit status and
 * standard error, and in the success case by the file it left.
 */
#include "library/c_writer.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/exit_status.h"
#include "driver/output_file.h"
#include "tests/support.h"
#include "translate/function_table.h"

namespace {

using support::wrapper_main;
using support::wrapper_without_main;

const std::string kHeader(support::kOutputHeader);

// A record as the parse leaves it: every list in stored order, last source
// item first.
struct Record {
  const char* name;
  std::vector<const char*> params;
  std::vector<const char*> vars;
  std::vector<const char*> stmts;
  const char* output;
};

// Adds items in the order the Record lists them, without reversing; the writer does that. Params
// {"q", "p"} therefore come out as "int p, int q". The table should be new or hold other names
// only, as each declaration is expected to return 1.
void fill(FunctionTable& table, const std::vector<Record>& records) {
  for (const Record& r : records) {
    // ASSERT_EQ returns from fill alone, which is why fill must return void. The calling test
    // carries on with the records loaded so far.
    ASSERT_EQ(table.declare_function(r.name), 1);
    // The function just declared is the last one, so its index is the count less one.
    const int index = table.function_count - 1;
    for (const char* p : r.params) table.add_param(index, p);
    for (const char* v : r.vars) table.add_var(index, v);
    for (const char* s : r.stmts) table.add_statement(index, s);
    table.set_output_text(index, r.output);
  }
}

struct Rendered {
  std::string text;
  int32_t main_index;
};

// Text and index come from one call, so a test can check both against the same table state. The
// table is const, which lets a test render it more than once.
Rendered render(const FunctionTable& table, const char* main,
                WrapperStyle style = WrapperStyle::traditional) {
  Rendered result;
  result.main_index = write_program(result.text, table, main, style);
  return result;
}

// The cases fill these fields by position, so their order matters. main_index is the place of
// main_name within records, counted from 0, or -1 when no record has that name.
struct WriterCase {
  const char* label;
  std::vector<Record> records;
  const char* main_name;
  std::string expected;  // everything after the header
  int32_t main_index;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WriterCase. A failing case is then shown by its label, not as raw bytes.
void PrintTo(const WriterCase& c, std::ostream* os) {
  *os << c.label;
}

class WriteProgram : public testing::TestWithParam<WriterCase> {};

TEST_P(WriteProgram, WritesTheExactBytes) {
  const WriterCase& c = GetParam();
  auto table = std::make_unique<FunctionTable>();
  fill(*table, c.records);
  const Rendered out = render(*table, c.main_name);
  EXPECT_EQ(out.text, kHeader + c.expected);
  EXPECT_EQ(out.main_index, c.main_index);
}

// Shows the layout of one function: parameters each repeat "int", variables share one, an empty
// line follows the declarations, and each statement ends in "; " with a blank before the line
// break. The return line has no such blank.
const std::string kAddFunction =
    "int add(int p, int q)\n"
    "{\n"
    "int s;\n"
    "\n"
    "s = p + q; \n"
    "return s;\n"
    "}\n\n\n";

// The expected form of kSampleRecords, written out by hand, so a change to either needs the
// matching change in the other. In f, the stored variables z, y, x appear as x, y, z, and "a = 1",
// stored last, is printed first.
const std::string kSampleFunctions =
    "int f(int a)\n{\nint x, y, z;\n\n"
    "a = 1; \nz = 2; \nwhile (y <= a)\n{\nx = x * 2;\ny = y + 1;\n}\n; \n"
    "return x;\n}\n\n\n"
    "int g(int a)\n{\nint x, y, z;\n\n"
    "y = a - 1; \nz = 3; \nx = f(a) + f(0); \n"
    "return x;\n}\n\n\n"
    "int h()\n{\nint x, y;\n\n"
    "x = 0; \nx = g(x); \n"
    "return x;\n}\n\n\n";

const std::string kSampleMainGWrapper = wrapper_main("g", 1);

// Functions keep their order here, unlike the lists inside them: g is second, hence the main index
// 1 expected wherever g is the main function.
const std::vector<Record> kSampleRecords = {
    {"f",
     {"a"},
     {"z", "y", "x"},
     {"while (y <= a)\n{\nx = x * 2;\ny = y + 1;\n}\n", "z = 2", "a = 1"},
     "x"},
    {"g", {"a"}, {"z", "y", "x"}, {"x = f(a) + f(0)", "z = 3", "y = a - 1"}, "x"},
    {"h", {}, {"y", "x"}, {"x = g(x)", "x = 0"}, "x"},
};

// The label also becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Programs, WriteProgram,
    testing::Values(
        WriterCase{"NothingRecorded", {}, "undefined", wrapper_without_main("undefined"), -1},
        WriterCase{"TwoParameterMain",
                   {{"add", {"q", "p"}, {"s"}, {"s = p + q"}, "s"}},
                   "add",
                   kAddFunction + wrapper_main("add", 2),
                   0},
        WriterCase{"MainWithoutParameters",
                   {{"k", {}, {"r"}, {"r = 7"}, "r"}},
                   "k",
                   "int k()\n{\nint r;\n\nr = 7; \nreturn r;\n}\n\n\n" + wrapper_main("k", 0),
                   0},
        WriterCase{"ThreeParameterMainAfterAnother",
                   {{"f", {}, {"x"}, {}, "x"}, {"m", {"c", "b", "a"}, {"x"}, {}, "x"}},
                   "m",
                   "int f()\n{\nint x;\n\nreturn x;\n}\n\n\n"
                   "int m(int a, int b, int c)\n{\nint x;\n\nreturn x;\n}\n\n\n" +
                       wrapper_main("m", 3),
                   1},
        // All variables refused as parameter names: the statements follow "{".
        WriterCase{"NoVariables",
                   {{"f", {"a"}, {}, {"a = 1"}, "a"}},
                   "g",
                   "int f(int a)\n{\na = 1; \nreturn a;\n}\n\n\n" + wrapper_without_main("g"),
                   -1},
        // Declared z, then repairs of x and y: the repairs come first, newest first.
        WriterCase{
            "RepairVariablesFirst",
            {{"f", {}, {"z", "x", "y"}, {}, "z"}},
            "undefined",
            "int f()\n{\nint y, x, z;\n\nreturn z;\n}\n\n\n" + wrapper_without_main("undefined"),
            -1},
        // Left by a syntax error inside the statements: no statements, no output.
        WriterCase{"IncompleteRecord",
                   {{"f", {"a"}, {"x"}, {}, ""}},
                   "f",
                   "int f(int a)\n{\nint x;\n\nreturn ;\n}\n\n\n" + wrapper_main("f", 1),
                   0},
        WriterCase{"MainNameComparedExactly",
                   {{"f", {}, {"x"}, {}, "x"}},
                   "F",
                   "int f()\n{\nint x;\n\nreturn x;\n}\n\n\n" + wrapper_without_main("F"),
                   -1},
        WriterCase{"MainNameIsNotAPrefixMatch",
                   {{"fg", {}, {"x"}, {}, "x"}},
                   "f",
                   "int fg()\n{\nint x;\n\nreturn x;\n}\n\n\n" + wrapper_without_main("f"),
                   -1},
        // Statements keep their comments and line breaks; a while text ending
        // "}\n" leaves a line holding "; ".
        WriterCase{"SampleProgram", kSampleRecords, "start",
                   kSampleFunctions + wrapper_without_main("start"), -1},
        WriterCase{"SampleProgramMainG", kSampleRecords, "g",
                   kSampleFunctions + kSampleMainGWrapper, 1}),
    [](const auto& info) { return std::string(info.param.label); });

// The standard form keeps every function and the wrapper's lines, adds a
// failure status for a wrong count and ends with a newline.
TEST(WriteProgram, WritesTheStandardWrapper) {
  auto table = std::make_unique<FunctionTable>();
  fill(*table, kSampleRecords);
  // The lines common to both endings below. After the skip, argc counts only the arguments meant
  // for the main function.
  const std::string head =
      "int main(int argc, char *argv[])\n"
      "{\n"
      "++argv, --argc;  /* skip over program name */\n";
  // g has one parameter, so the generated test is argc == 1 and the call converts only argv[0].
  EXPECT_EQ(render(*table, "g", WrapperStyle::standard_c).text,
            kHeader + kSampleFunctions + head +
                "if ( argc == 1 )  /* match argument count with main function */\n"
                "\tprintf(\"%d\\n\", g(atoi(argv[0])));\n"
                "else\n"
                "{\n"
                "\tprintf(\"Input Error: argument count does not match to main function g\\n\");\n"
                "\treturn EXIT_FAILURE;\n"
                "}\n"
                "return EXIT_SUCCESS;\n"
                "}\n");
  // With no such function there is nothing to call, so no argument count is tested and the program
  // still ends in success.
  EXPECT_EQ(render(*table, "start", WrapperStyle::standard_c).text,
            kHeader + kSampleFunctions + head +
                "/*Error: main function start not declared*/\n"
                "return EXIT_SUCCESS;\n"
                "}\n");
}

// The percent sign shows that a statement is copied as text and not used as a format. The isolated
// expression is stored first and so must be printed last.
TEST(WriteProgram, PrintsStatementTextsVerbatim) {
  auto table = std::make_unique<FunctionTable>();
  fill(*table, {{"f",
                 {},
                 {"t"},
                 {"/*Isolated expression: must be evaluated in a statement*/\n/*1 + 2*/",
                  "/*Undeclared ID used in assignment, declaration added by parser*/\nt = 100%"},
                 "0/*output not defined, use 0*/"}});
  const std::string text = render(*table, "f").text;
  // The search starts at the function's opening brace, so the header and the wrapper play no part
  // here.
  EXPECT_NE(
      text.find("{\nint t;\n\n"
                "/*Undeclared ID used in assignment, declaration added by parser*/\nt = 100%; \n"
                "/*Isolated expression: must be evaluated in a statement*/\n/*1 + 2*/; \n"
                "return 0/*output not defined, use 0*/;\n}\n\n\n"),
      std::string::npos)
      << text;
}

// Every field at its capacity is printed whole.
TEST(WriteProgram, WritesFullRecordsWhole) {
  auto table = std::make_unique<FunctionTable>();
  // Each kind of field repeats a letter of its own, so a cut or misplaced text shows up in the
  // output.
  const std::string name(99, 'f');
  const std::string param(103, 'p');
  const std::string var(103, 'v');
  const std::string stmt(999, 's');
  const std::string output(99, 'o');
  ASSERT_EQ(table->declare_function(name.c_str()), 1);
  // Repeated texts must each be kept. As the copies are equal, the expected text below can be
  // built without reversing them.
  for (int k = 0; k < kMaxParams; ++k) table->add_param(0, param.c_str());
  for (int k = 0; k < kMaxVars; ++k) table->add_var(0, var.c_str());
  for (int k = 0; k < kMaxStatements; ++k) table->add_statement(0, stmt.c_str());
  table->set_output_text(0, output.c_str());
  std::string expected = kHeader + "int " + name + "(";
  // The type is repeated for each parameter, with a comma only from the second on; the variables
  // below get a single "int" before the loop.
  for (int k = 0; k < kMaxParams; ++k) expected += (k ? ", int " : "int ") + param;
  expected += ")\n{\nint ";
  for (int k = 0; k < kMaxVars; ++k) expected += (k ? ", " : "") + var;
  expected += ";\n\n";
  for (int k = 0; k < kMaxStatements; ++k) expected += stmt + "; \n";
  expected += "return " + output + ";\n}\n\n\n" + wrapper_main(name, kMaxParams);
  const Rendered out = render(*table, name.c_str());
  EXPECT_EQ(out.text, expected);
  EXPECT_EQ(out.main_index, 0);
}

// Writing output.c exits on a failure, so each case runs in a child process
// inside a scratch directory.
class WriteCProgram : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/vostrel_writer_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  // unlink removes a link itself, not the device it names, and rmdir covers a directory of that
  // name. Both come before the last rmdir, which needs an empty directory. Results are ignored
  // because a call may find nothing to remove.
  void TearDown() override {
    unlink((dir + "/output.c").c_str());
    rmdir((dir + "/output.c").c_str());
    rmdir(dir.c_str());
  }
  // A file that cannot be opened reads as an empty string, which then fails the comparison in the
  // test.
  std::string read_output() const {
    std::ifstream in(dir + "/output.c", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string dir;
};

// Fills a table with the sample, main "g", writes, and reports the main
// index through the exit status.
[[noreturn]] void write_sample_in(const std::string& dir) {
  // The file is written under a relative name, so the move must come first. It affects the child
  // alone; status 9 marks its failure.
  if (chdir(dir.c_str()) != 0) std::exit(9);
  auto table = std::make_unique<FunctionTable>();
  fill(*table, kSampleRecords);
  std::string program;
  const int32_t main_index = write_program(program, *table, "g", WrapperStyle::traditional);
  write_output_file("output.c", program);
  // Reached only if the write returned. Status 8 tells a wrong index from a failed move.
  std::exit(main_index == 1 ? 0 : 8);
}

// Enough text to overflow the stream's buffer, so writes fail before the end.
[[noreturn]] void write_large_program_in(const std::string& dir) {
  if (chdir(dir.c_str()) != 0) std::exit(9);
  const std::string stmt(999, 's');
  auto table = std::make_unique<FunctionTable>();
  table->declare_function("f");
  // Each statement takes 1002 bytes in the program: 999 of text, then "; " and the line break.
  for (int k = 0; k < kMaxStatements; ++k) table->add_statement(0, stmt.c_str());
  std::string program;
  write_program(program, *table, "undefined", WrapperStyle::traditional);
  write_output_file("output.c", program);
  // Getting here means the write reported no failure, and the test expects kExitOutputFailure
  // instead.
  std::exit(0);
}

TEST_F(WriteCProgram, ReplacesOutputCAndSetsTheMainIndex) {
  // The temporary stream closes at the end of this statement, so the old text is in the file
  // before the child starts.
  std::ofstream(dir + "/output.c") << "an older, longer translation that must disappear\n\n\n\n";
  // The pattern "^$" demands that nothing is written to standard error.
  EXPECT_EXIT(write_sample_in(dir), testing::ExitedWithCode(0), "^$");
  EXPECT_EQ(read_output(), kHeader + kSampleFunctions + kSampleMainGWrapper);
}

TEST_F(WriteCProgram, ReportsAFullDiskWhenTheEndIsFlushed) {
  // /dev/full can be opened, but writes to it fail for lack of space. The link puts it behind the
  // fixed name output.c.
  ASSERT_EQ(symlink("/dev/full", (dir + "/output.c").c_str()), 0);
  EXPECT_EXIT(write_sample_in(dir), testing::ExitedWithCode(kExitOutputFailure),
              "^vostrel: cannot write output.c: No space left on device\n$");
}

TEST_F(WriteCProgram, ReportsAFullDiskWhenAnEarlierWriteFails) {
  ASSERT_EQ(symlink("/dev/full", (dir + "/output.c").c_str()), 0);
  EXPECT_EXIT(write_large_program_in(dir), testing::ExitedWithCode(kExitOutputFailure),
              "^vostrel: cannot write output.c: No space left on device\n$");
}

}  // namespace
