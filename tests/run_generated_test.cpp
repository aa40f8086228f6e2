// vostrel --run against gcc's build of the same output.c, on generated
// programs that run to their end (run_program.h), each with random
// arguments (some in forms only atoi reads, some of the wrong count) and
// with both forms of main: standard output (what the program prints; the
// command line's comments go to standard error), standard error and exit
// status must agree byte for byte.
// A few dozen go through the command line, program by program; thousands
// through the library, their C compiled by gcc in batches.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/robust_outcome.h"
#include "tests/run_program.h"
#include "vostrel/vostrel.h"

namespace {

constexpr uint32_t kSeed = 2126;
constexpr int kPrograms = 30;
constexpr int kArgumentSets = 3;

struct Ran {
  int status = -1;
  std::string out, err;
};

std::string quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Ran run(const robust::fs::path& dir, const std::vector<std::string>& words) {
  std::string command = "cd " + quote(dir.string()) + " &&";
  for (const std::string& w : words) command += " " + quote(w);
  command += " > .out 2> .err < /dev/null";
  const int status = std::system(command.c_str());
  Ran ran;
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.out = robust::read_file(dir / ".out");
  ran.err = robust::read_file(dir / ".err");
  return ran;
}

std::string argument(robust::Random& random) {
  static const std::vector<std::string> kOdd = {"+12", "  7", "12abc", "abc", "-0", "", "007"};
  if (random.chance(10)) return random.pick(kOdd);
  const int64_t span = 2 * runnable::kArgumentBound + 1;
  return std::to_string(static_cast<int64_t>(random.below(static_cast<size_t>(span))) -
                        runnable::kArgumentBound);
}

std::vector<std::string> arguments(robust::Random& random, int wanted) {
  int count = wanted < 0 ? static_cast<int>(random.below(3)) : wanted;
  if (random.chance(10)) count = random.chance(50) ? count + 1 : std::max(0, count - 1);
  std::vector<std::string> words;
  for (int k = 0; k < count; ++k) words.push_back(argument(random));
  return words;
}

TEST(RunGenerated, AgreesWithGccOnEveryProgram) {
  robust::Random random(kSeed);
  runnable::Generator generator(random);
  robust::Workspace work;
  const robust::fs::path& dir = work.path();
  const std::string vostrel = robust::fs::absolute(VOSTREL_PROGRAM).string();
  int compared = 0;
  for (int i = 0; i < kPrograms; ++i) {
    const runnable::Program program = generator.program();
    robust::write_file(dir / "p.src", program.source);
    const std::string label = "program " + std::to_string(i) + ":\n" + program.source;
    struct Form {
      const char* option;
      std::vector<std::string> compile;
    };
    const std::vector<Form> forms = {
        {"--standard-c", {VOSTREL_TEST_GCC, "-std=gnu17", "-w", "p.c", "-o", "p"}},
        {"--locations=never", {VOSTREL_TEST_GCC, "-std=gnu17", "-w", "p.c", "-o", "p"}}};
    for (const Form& form : forms) {
      const Ran translated = run(dir, {vostrel, form.option, "-o", "p.c", "p.src"});
      ASSERT_EQ(translated.status, 0) << label << translated.err;
      const Ran compiled = run(dir, form.compile);
      ASSERT_EQ(compiled.status, 0) << label << compiled.err;
      for (int k = 0; k < kArgumentSets; ++k) {
        const std::vector<std::string> args = arguments(random, program.main_params);
        std::vector<std::string> ours = {vostrel, "--run", form.option, "p.src"};
        ours.insert(ours.end(), args.begin(), args.end());
        std::vector<std::string> theirs = {"./p"};
        theirs.insert(theirs.end(), args.begin(), args.end());
        const Ran a = run(dir, ours);
        const Ran b = run(dir, theirs);
        std::string shown = form.option;
        for (const std::string& w : args) shown += " " + quote(w);
        // Standard output holds what the program prints; the comments go
        // to standard error, on a line of their own.
        EXPECT_EQ(a.out, b.out) << label << shown;
        EXPECT_EQ(a.status, b.status) << label << shown;
        EXPECT_EQ(a.err, translated.out + (translated.out.empty() ? "" : "\n")) << label << shown;
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, kPrograms * 2 * kArgumentSets);
}

// The batches: kBatches of kBatchSize programs, each batch one C file that
// holds every program's output.c with its function names made its own, and
// one main that runs the cases read from
// standard input, "PROGRAM<TAB>ARG<TAB>ARG...", one a line, and ends what
// each prints with "\x1e" and the status its main returned.
constexpr uint32_t kBatchSeed = 4301;
constexpr int kBatches = 5;
constexpr int kBatchSize = 200;
constexpr int kBatchArgumentSets = 2;

struct Case {
  int program;
  std::vector<std::string> args;
};

std::string batch_source(const std::vector<std::string>& programs, bool standard_c) {
  std::string c = "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n";
  for (size_t k = 0; k < programs.size(); ++k) {
    const std::string own = "p" + std::to_string(k) + "_";
    c += "#define main " + own + "main\n";
    for (int f = 0; f < runnable::kMostFunctions; ++f)
      c += "#define " + runnable::function_name(f) + " " + own + runnable::function_name(f) + "\n";
    c += programs[k] + "\n#undef main\n";
    for (int f = 0; f < runnable::kMostFunctions; ++f)
      c += "#undef " + runnable::function_name(f) + "\n";
  }
  c += "static int (*const kMains[])() = {";
  for (size_t k = 0; k < programs.size(); ++k) c += "p" + std::to_string(k) + "_main,";
  c += "};\n";
  // The traditional main has no return: reaching its end returns 0, a rule C
  // keeps for main alone, so the batch applies it.
  c += std::string("static const int kReturns = ") + (standard_c ? "1" : "0") + ";\n";
  c += R"(int main(void) {
  static char line[4096];
  while (fgets(line, sizeof line, stdin)) {
    char *argv[16] = {"p"};
    int argc = 0;
    line[strcspn(line, "\n")] = 0;
    for (char *field = line;; ++argc) {
      char *tab = strchr(field, '\t');
      if (argc > 0) argv[argc] = field;
      if (!tab) break;
      *tab = 0;
      field = tab + 1;
    }
    const int program = atoi(line);
    const int status = kMains[program](argc + 1, argv);
    printf("\x1e%d\n", kReturns ? status : 0);
  }
  return 0;
}
)";
  return c;
}

TEST(RunGenerated, ThousandsThroughTheLibraryAgreeWithGccInBatches) {
  robust::Random random(kBatchSeed);
  runnable::Generator generator(random);
  robust::Workspace work;
  const robust::fs::path& dir = work.path();
  int compared = 0;
  std::set<int> statuses;
  for (int batch = 0; batch < kBatches; ++batch) {
    std::vector<runnable::Program> programs;
    for (int k = 0; k < kBatchSize; ++k) programs.push_back(generator.program());
    for (const bool standard_c : {false, true}) {
      vostrel::Options plain;
      plain.standard_c = standard_c;
      std::vector<std::string> c_files, comments;
      for (const runnable::Program& p : programs) {
        const vostrel::Result r = vostrel::translate(p.source, plain, "p.src");
        ASSERT_EQ(r.status, 0) << p.source << r.errors;
        c_files.push_back(r.program);
        comments.push_back(r.comments);
      }
      std::vector<Case> cases;
      std::string input;
      for (int k = 0; k < kBatchSize; ++k)
        for (int n = 0; n < kBatchArgumentSets; ++n) {
          cases.push_back({k, arguments(random, programs[static_cast<size_t>(k)].main_params)});
          input += std::to_string(k);
          for (const std::string& a : cases.back().args) input += "\t" + a;
          input += "\n";
        }
      robust::write_file(dir / "batch.c", batch_source(c_files, standard_c));
      robust::write_file(dir / "cases", input);
      const Ran compiled =
          run(dir, {VOSTREL_TEST_GCC, "-std=gnu17", "-w", "batch.c", "-o", "batch"});
      ASSERT_EQ(compiled.status, 0) << compiled.err;
      const Ran ran = run(dir, {"sh", "-c", "./batch < cases"});
      ASSERT_EQ(ran.status, 0) << ran.err;
      size_t at = 0;
      for (const Case& c : cases) {
        const size_t mark = ran.out.find('\x1e', at);
        ASSERT_NE(mark, std::string::npos);
        const size_t end = ran.out.find('\n', mark);
        const std::string printed = ran.out.substr(at, mark - at);
        const int status = std::atoi(ran.out.substr(mark + 1, end - mark - 1).c_str());
        at = end + 1;
        const size_t k = static_cast<size_t>(c.program);
        const std::string& source = programs[k].source;
        vostrel::Options options = plain;
        options.run = true;
        options.arguments = c.args;
        const vostrel::Result ours = vostrel::translate(source, options, "p.src");
        std::string shown = standard_c ? "--standard-c" : "traditional main";
        for (const std::string& w : c.args) shown += " " + quote(w);
        EXPECT_EQ(ours.comments, comments[k] + printed) << source << shown;
        EXPECT_EQ(ours.status, status) << source << shown;
        EXPECT_EQ(ours.errors, "") << source << shown;
        statuses.insert(status);
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, kBatches * kBatchSize * 2 * kBatchArgumentSets);
  // A wrong argument count makes the standard main return EXIT_FAILURE.
  EXPECT_EQ(statuses, (std::set<int>{0, 1}));
}

}  // namespace
