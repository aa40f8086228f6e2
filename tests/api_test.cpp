// The library's translate against the command line: every end-to-end case
// that is a translation alone, run through the API in two threads at once,
// must give exactly the bytes the case expects of the command line (output.c,
// standard output, standard error, exit status). A fatal source is a result,
// and the process goes on translating.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/located.h"
#include "vostrel/vostrel.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path, const std::string& absent = "") {
  std::ifstream in(path, std::ios::binary);
  if (!in) return absent;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Case {
  std::string name;
  std::string source;
  std::string file_name;  // as located reports name it
  vostrel::Options options;
  std::string program;  // empty when the command line writes no output.c
  std::string out;
  std::string err;
  int status;
};

// The options of a case's argument list, when they are translation options
// only; false for any other list (a missing file, --help, -o ...).
bool read_arguments(const fs::path& dir, Case& c) {
  std::ifstream args(dir / "args");
  if (!args) return true;
  for (std::string word; std::getline(args, word);) {
    if (word == "--trace") {
      c.options.trace = true;
    } else if (word == "--graph=tree") {
      c.options.tree_graph = true;
    } else if (word == "--locations=always") {
      c.options.locations = true;
    } else if (word == "-") {
      c.source = read_file(dir / "stdin");
      c.file_name = "<stdin>";
    } else if (word != "@SRC@") {
      return false;
    }
  }
  return true;
}

// The cases whose source is a file of the folder and whose run needs no
// setup beyond it.
std::vector<Case> translation_cases() {
  std::vector<Case> cases;
  for (const auto& entry : fs::directory_iterator(fs::path(VOSTREL_SOURCE_DIR) / "tests/golden")) {
    const fs::path dir = entry.path();
    if (!fs::exists(dir / "input.src") || fs::exists(dir / "setup.sh")) continue;
    Case c;
    c.name = dir.filename();
    c.source = read_file(dir / "input.src");
    c.file_name = (dir / "input.src").string();
    c.options.all_diagnostics = false;
    if (!read_arguments(dir, c)) continue;
    c.program = read_file(dir / "expected.output.c");
    c.out = read_file(dir / "expected.stdout");
    c.err = read_file(dir / "expected.stderr");
    c.status = std::stoi(read_file(dir / "expected.exit", "0"));
    cases.push_back(std::move(c));
  }
  return cases;
}

// What differs between the case and its translation, one line each. The
// syntax tree, asked for, is handed out and changes no byte.
std::string differences(const Case& c, bool syntax_tree = false) {
  vostrel::Options options = c.options;
  options.syntax_tree = syntax_tree;
  const vostrel::Result r = vostrel::translate(c.source, options, c.file_name);
  std::string found;
  if ((r.syntax_tree != nullptr) != syntax_tree) found += c.name + ": syntax tree\n";
  if (r.program != c.program) found += c.name + ": output.c differs\n";
  if (r.comments + r.tree != c.out) found += c.name + ": standard output differs\n";
  if (r.errors != c.err) found += c.name + ": standard error differs\n";
  if (r.status != c.status) found += c.name + ": status " + std::to_string(r.status) + "\n";
  return found;
}

TEST(Api, TwoThreadsGiveTheCommandLinesBytes) {
  const std::vector<Case> cases = translation_cases();
  ASSERT_FALSE(cases.empty());
  // Each thread translates every case, starting at opposite ends, so the
  // same and different sources run side by side; the second asks for the
  // syntax tree as well.
  std::string found[2];
  std::thread forward([&] {
    for (const Case& c : cases) found[0] += differences(c);
  });
  std::thread backward([&] {
    for (auto c = cases.rbegin(); c != cases.rend(); ++c) found[1] += differences(*c, true);
  });
  forward.join();
  backward.join();
  EXPECT_EQ(found[0], "");
  EXPECT_EQ(found[1], "");
}

TEST(Api, AFatalSourceIsAResultAndTheProcessGoesOn) {
  const std::string source = "main function = f;\nfunction " + std::string(108, 'f') + " (";
  vostrel::Options options;
  const vostrel::Result r = vostrel::translate(source, options, "long.src");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.program, "");
  EXPECT_EQ(r.errors, "translation limit exceeded: identifier longer than 107 bytes\n");
  ASSERT_EQ(r.diagnostics.size(), 1u);
  EXPECT_EQ(r.diagnostics[0].kind, vostrel::DiagnosticKind::translation_limit);
  EXPECT_EQ(r.diagnostics[0].span.line, 2);
  EXPECT_EQ(r.diagnostics[0].span.column, 10);

  const vostrel::Result next = vostrel::translate("main function = f;\n", options, "next.src");
  EXPECT_EQ(next.status, 0);
  EXPECT_NE(next.program.find("/*Error: main function f not declared*/"), std::string::npos);
}

// The run cases of the command line (--run, with the source on standard
// input and no output file) through the API: what the program prints after
// the comments, the runtime error or the refusal after the errors, the run's
// status. This is the path the playground takes.
TEST(Api, RunGivesTheCommandLinesBytes) {
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(VOSTREL_SOURCE_DIR) / "tests/golden")) {
    const fs::path dir = entry.path();
    if (dir.filename().string().rfind("run_", 0) != 0 || !fs::exists(dir / "stdin")) continue;
    vostrel::Options options;
    options.all_diagnostics = false;
    bool after_source = false, usable = true;
    std::ifstream args(dir / "args");
    for (std::string word; std::getline(args, word);) {
      if (after_source) {
        options.arguments.push_back(word);
      } else if (word == "--run") {
        options.run = true;
      } else if (word == "--standard-c") {
        options.standard_c = true;
      } else if (word == "--strict") {
        options.strict = true;
      } else if (word == "-q") {
        options.quiet = true;
      } else if (word == "-") {
        after_source = true;
      } else {
        usable = false;
      }
    }
    if (!usable || !options.run) continue;
    ++cases;
    // What the program prints goes apart from the comments, as the command
    // line writes them: the program's to standard output, the comments to
    // standard error before the reports, on a line of their own.
    std::FILE* printed = std::tmpfile();
    options.output_to = printed;
    const vostrel::Result r = vostrel::translate(read_file(dir / "stdin"), options, "<stdin>");
    std::rewind(printed);
    std::string output;
    for (int c; (c = std::fgetc(printed)) != EOF;) output += static_cast<char>(c);
    std::fclose(printed);
    SCOPED_TRACE(dir.filename().string());
    EXPECT_EQ(output, read_file(dir / "expected.stdout"));
    EXPECT_EQ(r.comments + (r.comments.empty() ? "" : "\n") + r.errors,
              read_file(dir / "expected.stderr"));
    EXPECT_EQ(r.status, std::stoi(read_file(dir / "expected.exit", "0")));
    // The run's report as data says what its located text says.
    const bool reported = r.status == 3 || r.errors.find("program not run") != std::string::npos;
    ASSERT_EQ(r.run_report.has_value(), reported);
    if (reported) {
      const vostrel::RunReport& report = *r.run_report;
      const std::string head = "<stdin>:" + std::to_string(report.span.line) + ":" +
                               std::to_string(report.span.column) + ": " +
                               vostrel::severity_name(report.severity) + ": " + report.message;
      EXPECT_NE(r.errors.find(head), std::string::npos) << head;
      for (const vostrel::Note& note : report.notes)
        EXPECT_NE(r.errors.find("note: " + note.message), std::string::npos) << note.message;
    }
  }
  EXPECT_GT(cases, 0);
}

// The program is handed over whole before it runs, whether the run ends
// well or not, and before anything it prints.
TEST(Api, BeforeRunGetsTheProgramFirst) {
  const std::string source =
      "main function = f;\nfunction f ( input a )\nbegin var x; x = a + a; output x; end\n";
  for (const char* argument : {"21", "2000000000"}) {
    SCOPED_TRACE(argument);
    char* printed = nullptr;
    size_t printed_size = 0;
    std::FILE* out = open_memstream(&printed, &printed_size);
    vostrel::Options options;
    options.run = true;
    options.arguments = {argument};
    options.comments_to = out;
    std::string handed;
    int calls = 0;
    options.before_run = [&](std::string_view program) {
      ++calls;
      handed = program;
      std::fflush(out);
      EXPECT_EQ(printed_size, 0u);
    };
    const vostrel::Result r = vostrel::translate(source, options, "f.src");
    std::fclose(out);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handed, r.program);
    const bool overflows = std::string_view(argument) != "21";
    EXPECT_EQ(std::string(printed, printed_size), overflows ? "" : "42\n");
    EXPECT_EQ(r.status, overflows ? 3 : 0);  // 3: a runtime error
    std::free(printed);
  }
}

// Every diagnostic is data: the comment's text and its kind, the name and
// the place, the located-only warnings included.
TEST(Api, DiagnosticsCarryKindNameAndPlace) {
  const std::string source =
      "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a + y;\n  output x;\n"
      "end\n";
  // y is read before anything assigns it too; that warning has tests of its
  // own.
  vostrel::Options options;
  options.warnings_off = {vostrel::DiagnosticKind::uninitialized};
  const vostrel::Result r = vostrel::translate(source, options, "prog.src");
  EXPECT_EQ(r.comments, "/*Undeclared ID used in expression\n\t\t*/");
  ASSERT_EQ(r.diagnostics.size(), 1u);
  const vostrel::Diagnostic& d = r.diagnostics[0];
  EXPECT_EQ(d.kind, vostrel::DiagnosticKind::undeclared_in_expression);
  EXPECT_EQ(d.severity, vostrel::Severity::warning);
  EXPECT_EQ(d.message, "Undeclared ID used in expression");
  EXPECT_EQ(d.name, "y");
  EXPECT_EQ(d.span.line, 5);
  EXPECT_EQ(d.span.column, 11);
  EXPECT_EQ(d.span.end_column, 12);
  ASSERT_EQ(d.notes.size(), 1u);
  EXPECT_EQ(d.notes[0].message, "'y' declared as a variable of 'f'");
}

}  // namespace
