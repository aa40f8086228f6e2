// Replays sources through vostrel and checks what a user gets from each:
// either the fatal path or a complete "output.c", and nothing on standard
// output but the system's own diagnostics (tests/robust_outcome.h).
//
//   vostrel_outcome VOSTREL FILE...
//
// Used on the fuzzer's kept inputs after a fuzzing run and on the kept
// regression inputs as a test. Exits 1 when any source breaks a promise.
#include <cstdio>

#include "tests/robust_outcome.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vostrel_outcome VOSTREL FILE...\n");
    return 2;
  }
  int accepted = 0, diagnosed = 0, fatal = 0, broken = 0;
  for (int i = 2; i < argc; ++i) {
    const robust::Outcome outcome = robust::run_vostrel(argv[1], robust::read_file(argv[i]));
    const std::vector<std::string> problems = robust::violations(outcome);
    for (const std::string& problem : problems) std::printf("%s: %s\n", argv[i], problem.c_str());
    if (!problems.empty())
      ++broken;
    else if (outcome.exit_status == 2)
      ++fatal;
    else if (outcome.out.empty())
      ++accepted;
    else
      ++diagnosed;
  }
  std::printf("%d sources: %d translated silently, %d with diagnostics, %d fatal, %d broken\n",
              argc - 2, accepted, diagnosed, fatal, broken);
  return broken == 0 ? 0 : 1;
}
