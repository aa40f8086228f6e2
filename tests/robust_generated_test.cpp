// Random programs through the real vostrel program: valid ones, and the same
// mutated at random points (robust_program.h, robust_mutation.h). Whatever
// the source, a run keeps the promises of robust_outcome.h; a valid program is
// translated without any diagnostic unless it meets a translation limit; and
// every "output.c" written without a diagnostic compiles with gcc and clang.
// Fixed seeds, so a failure names a program that the same seed rebuilds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/robust_mutation.h"
#include "tests/robust_outcome.h"
#include "tests/robust_program.h"

extern char** environ;

namespace {

using robust::Outcome;

constexpr uint32_t kValidSeed = 20021217;
constexpr uint32_t kMutatedSeed = 20021218;
// A sanitized vostrel starts several times slower; half the programs keep
// that build's run as short as the plain one's.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 1;
#else
constexpr int kRounds = 2;
#endif
constexpr int kValidPrograms = 30 * kRounds;
constexpr int kMutatedPrograms = 225 * kRounds;

// The source as a C string literal would show it, cut after `limit` bytes.
std::string shown(const std::string& source, size_t limit = 1500) {
  std::string text;
  for (size_t i = 0; i < source.size() && i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(source[i]);
    if (c == '\n' || (c >= 32 && c < 127)) {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      text += escaped;
    }
  }
  if (source.size() > limit) text += "... (" + std::to_string(source.size()) + " bytes)";
  return text;
}

std::string report(const std::string& label, const std::vector<std::string>& problems,
                   const std::string& source) {
  std::string text = label + ":";
  for (const std::string& p : problems) text += "\n  " + p;
  return text + "\n--- source ---\n" + shown(source);
}

// Runs a program with standard output and error going to `log`; its exit status.
int run_command(const std::vector<std::string>& args, const robust::fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

// The names of one function's parameters and variables, from its head line
// "int NAME(int a, int b)" and the declaration line "int x, y;" after "{".
std::vector<std::string> declared_names(const std::string& head, const std::string& declaration) {
  std::vector<std::string> names;
  const auto split = [&](std::string list) {
    for (size_t at = 0; !list.empty(); list.erase(0, at == std::string::npos ? at : at + 2)) {
      at = list.find(", ");
      std::string item = list.substr(0, at);
      names.push_back(item.rfind("int ", 0) == 0 ? item.substr(4) : item);
    }
  };
  split(head.substr(head.find('(') + 1, head.size() - head.find('(') - 2));
  if (declaration.rfind("int ", 0) == 0 && declaration.back() == ';')
    split(declaration.substr(4, declaration.size() - 5));
  return names;
}

// The language lets a function declare a name twice (a variable declared
// twice is added twice, without a diagnostic), and C rejects that; such a
// translation is no sign of a fault in the translator.
bool declares_a_name_twice(const std::string& c_text) {
  std::vector<std::string> lines;
  std::istringstream in(c_text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (size_t i = 0; i + 2 < lines.size(); ++i) {
    const std::string& head = lines[i];
    if (head.rfind("int ", 0) != 0 || head.back() != ')' || lines[i + 1] != "{") continue;
    std::vector<std::string> names = declared_names(head, lines[i + 2]);
    std::sort(names.begin(), names.end());
    if (std::adjacent_find(names.begin(), names.end()) != names.end()) return true;
  }
  return false;
}

// Collects the C files of silent translations and compiles them all at once.
class CompileCheck {
 public:
  void add(const std::string& label, const std::string& c_text) {
    if (declares_a_name_twice(c_text)) return;
    const std::string file = (dir_.path() / (label + ".c")).string();
    robust::write_file(file, c_text);
    files_.push_back(file);
  }

  void run() {
    if (files_.empty()) return;
    for (const char* compiler : {VOSTREL_TEST_GCC, VOSTREL_TEST_CLANG}) {
      std::vector<std::string> args = {compiler, "-std=gnu17", "-Wno-implicit-int",
                                       "-fsyntax-only"};
      args.insert(args.end(), files_.begin(), files_.end());
      const robust::fs::path log = dir_.path() / "compiler.log";
      EXPECT_EQ(run_command(args, log), 0) << compiler << " rejects generated C:\n"
                                           << robust::read_file(log).substr(0, 6000);
    }
  }

 private:
  robust::Workspace dir_;
  std::vector<std::string> files_;
};

const char* kind_of(const Outcome& o) {
  if (o.exit_status == 2) return "fatal";
  if (o.out.empty()) return "silent";
  if (o.out.find("parser stack overflow") != std::string::npos) return "stack overflow";
  if (o.out.find("parse error") != std::string::npos) return "parse error";
  return "diagnostics";
}

bool hit_translation_limit(const Outcome& o) {
  return o.exit_status == 2 && o.err.rfind(robust::kLimitPrefix, 0) == 0;
}

TEST(GeneratedPrograms, ValidOnesTranslateSilentlyAndCompile) {
  robust::Random random(kValidSeed);
  robust::ProgramGenerator generator(random);
  CompileCheck compile;
  int silent = 0;
  for (int i = 0; i < kValidPrograms; ++i) {
    const std::string label = "valid-" + std::to_string(i);
    const std::string source = robust::join(generator.program().tokens, random);
    const Outcome o = robust::run_vostrel(VOSTREL_PROGRAM, source);
    const std::vector<std::string> problems = robust::violations(o);
    EXPECT_TRUE(problems.empty()) << report(label, problems, source);
    if (robust::accepted_without_diagnostic(o)) {
      ++silent;
      compile.add(label, o.output_c);
    } else {
      EXPECT_TRUE(hit_translation_limit(o)) << report(
          label, {"standard output \"" + o.out + "\"", "standard error \"" + o.err + "\""}, source);
    }
  }
  // The generator stays within the limits often enough for the compile check to matter.
  EXPECT_GE(silent, kValidPrograms * 3 / 4);
  compile.run();
}

TEST(GeneratedPrograms, MutatedOnesKeepEveryPromise) {
  robust::Random random(kMutatedSeed);
  robust::ProgramGenerator generator(random);
  CompileCheck compile;
  std::map<std::string, int> kinds;
  for (int i = 0; i < kMutatedPrograms; ++i) {
    robust::Program program = generator.program();
    std::string label = "mutated-" + std::to_string(i);
    std::string what = label + " (";
    for (robust::Mutation m : robust::mutate(program, random))
      what += std::string(name_of(m)) + ", ";
    what.replace(what.size() - 2, 2, ")");
    const std::string source = robust::join(program.tokens, random);
    const Outcome o = robust::run_vostrel(VOSTREL_PROGRAM, source);
    const std::vector<std::string> problems = robust::violations(o);
    EXPECT_TRUE(problems.empty()) << report(what, problems, source);
    ++kinds[kind_of(o)];
    if (robust::accepted_without_diagnostic(o)) compile.add(label, o.output_c);
  }
  // Every kind of ending was reached, or the mutations have lost their aim.
  for (const char* kind : {"silent", "diagnostics", "parse error", "stack overflow", "fatal"})
    EXPECT_GT(kinds[kind], 0) << kind;
  compile.run();
}

// One located report or note: its place and message. A repair made to a
// misspelt keyword read as a name is a note of the parse error, which
// starts with the comment's text as the report did.
struct LocatedHead {
  int line;
  int column;
  std::string message;
};

std::vector<LocatedHead> located_heads(const std::string& err) {
  std::vector<LocatedHead> heads;
  std::istringstream lines(err);
  std::string text;
  const std::string prefix = "input.src:";
  while (std::getline(lines, text)) {
    if (text.rfind(prefix, 0) != 0) continue;
    LocatedHead head{};
    char severity[16] = {};
    int consumed = 0;
    if (std::sscanf(text.c_str() + prefix.size(), "%d:%d: %15[a-z]: %n", &head.line, &head.column,
                    severity, &consumed) != 3)
      continue;
    head.message = text.substr(prefix.size() + static_cast<size_t>(consumed));
    heads.push_back(head);
  }
  return heads;
}

// Whether the 1-based place lies in the source or just after its last byte.
bool inside(const std::string& source, int line, int column) {
  std::vector<size_t> lengths{0};
  for (char c : source) c == '\n' ? lengths.push_back(0) : void(++lengths.back());
  if (line < 1 || line > static_cast<int>(lengths.size())) return false;
  return column >= 1 && column <= static_cast<int>(lengths[static_cast<size_t>(line) - 1]) + 1;
}

// Every comment on standard output has its located report, in the same
// order, at a place in the source; the reports in between are the warnings
// that only the located channel gives.
TEST(GeneratedPrograms, EveryCommentHasItsLocatedReport) {
  robust::Random random(kMutatedSeed + 1);
  robust::ProgramGenerator generator(random);
  for (int i = 0; i < kMutatedPrograms / 3; ++i) {
    robust::Program program = generator.program();
    robust::mutate(program, random);
    robust::Invocation how;
    how.source = robust::join(program.tokens, random);
    how.arguments = std::vector<std::string>{"--locations=always", "input.src"};
    const Outcome o = robust::run_vostrel(VOSTREL_PROGRAM, how);
    if (o.exit_status == 2) continue;  // the fatal path: one located error instead
    const auto comments = robust::diagnostics_of(o.out);
    ASSERT_TRUE(comments.has_value()) << report("located", {o.out}, how.source);
    size_t next = 0;
    for (const LocatedHead& head : located_heads(o.err)) {
      EXPECT_TRUE(inside(how.source, head.line, head.column))
          << head.line << ":" << head.column << "\n"
          << shown(how.source);
      if (next < comments->size() && head.message.rfind((*comments)[next], 0) == 0) ++next;
    }
    EXPECT_EQ(next, comments->size()) << "comments without their report:\n"
                                      << o.out << "\n"
                                      << o.err << "\n"
                                      << shown(how.source);
  }
}

// The options that shape the located reports change nothing on standard
// output or in the C program; -q only drops the comments, and -o - puts the
// program after them.
TEST(GeneratedPrograms, ReportOptionsLeaveTheCommentsAndTheProgramAlone) {
  robust::Random random(kMutatedSeed + 2);
  robust::ProgramGenerator generator(random);
  const std::vector<std::vector<std::string>> same_everywhere = {
      {"--locations=always"},
      {"--locations=always", "-W", "no-uninitialized", "-W", "no-maybe-uninitialized"},
      {"--locations=always", "--strict"},
      {"--locations=always", "-W", "error"},
      {"-W", "error"},
  };
  for (int i = 0; i < kMutatedPrograms / 5; ++i) {
    robust::Program program = generator.program();
    if (random.chance(75)) robust::mutate(program, random);
    robust::Invocation how;
    how.source = robust::join(program.tokens, random);
    how.arguments = std::vector<std::string>{"input.src"};
    const Outcome plain = robust::run_vostrel(VOSTREL_PROGRAM, how);
    if (plain.exit_status == 2) continue;  // nothing written
    for (const std::vector<std::string>& options : same_everywhere) {
      how.arguments = options;
      how.arguments->push_back("input.src");
      const Outcome o = robust::run_vostrel(VOSTREL_PROGRAM, how);
      EXPECT_EQ(o.out, plain.out) << options[0] << "\n" << shown(how.source);
      EXPECT_EQ(o.output_c, plain.output_c) << options[0] << "\n" << shown(how.source);
    }
    how.arguments = std::vector<std::string>{"-q", "--locations=always", "input.src"};
    const Outcome quiet = robust::run_vostrel(VOSTREL_PROGRAM, how);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.output_c, plain.output_c);
    EXPECT_EQ(quiet.exit_status, plain.exit_status);
    how.arguments = std::vector<std::string>{"-o", "-", "input.src"};
    const Outcome piped = robust::run_vostrel(VOSTREL_PROGRAM, how);
    EXPECT_EQ(piped.out, plain.out + plain.output_c) << shown(how.source);
    EXPECT_EQ(piped.exit_status, plain.exit_status);
  }
}

}  // namespace
