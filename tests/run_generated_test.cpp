// vostrel --run against gcc's build of the same output.c, on generated
// programs that run to their end (run_program.h), each with random
// arguments (some in forms only atoi reads, some of the wrong count) and
// with both forms of main: standard output (the diagnostics, then what the
// program prints), standard error and exit status must agree byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/robust_outcome.h"
#include "tests/run_program.h"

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
        EXPECT_EQ(a.out, translated.out + b.out) << label << shown;
        EXPECT_EQ(a.status, b.status) << label << shown;
        EXPECT_EQ(a.err, "") << label << shown;
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, kPrograms * 2 * kArgumentSets);
}

}  // namespace
