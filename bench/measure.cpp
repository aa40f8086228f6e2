// Runs commands side by side and prints their medians and peak memory.
//
//   measure ROUNDS DIR -- COMMAND ARGS... [';' COMMAND ARGS...]...
//
// Each round runs every command once, one right after the other in the order
// given (vostrel, its floor; vostrel, its floor; ...), so each round is a
// pair that meets the same load of the machine; one untimed round comes
// first to fill the page cache. Every command runs in DIR with standard
// input, output and error on /dev/null. Ratios are taken within a round,
// then their median is the figure and their least and largest its spread:
// what makes a comparison hold up on a busy machine, and shows how far it
// can be trusted. Output, one line per command:
//
//   cmd I wall_ms W cpu_ms C rss_kb R [ratio_to_J X low_to_J L high_to_J H cpu_ratio_to_J Y]...
//
// W and C are medians (C counts user and system time), R the largest
// resident set seen; the ratios compare command I with every other command
// J: X the median of the rounds' wall-time ratios, L and H the least and the
// largest of them, Y the median of the CPU-time ratios.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Sample {
  double wall_ms;
  double cpu_ms;
  long rss_kb;
};

double ms(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

[[noreturn]] void fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

Sample run(const std::vector<char*>& argv, const char* dir) {
  double start = now_ms();
  pid_t child = fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(dir) != 0) _exit(127);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) fail("wait4");
  double wall = now_ms() - start;
  // Status 1 is a translation written after a parse that stopped early, which
  // is what the nesting workload is for; 2 and above are failures.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    std::fprintf(stderr, "measure: %s failed (status %d)\n", argv[0], status);
    std::exit(1);
  }
  return {wall, ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<std::vector<char*>> split_commands(int argc, char** argv) {
  std::vector<std::vector<char*>> commands(1);
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == ";") {
      commands.emplace_back();
      continue;
    }
    commands.back().push_back(argv[i]);
  }
  for (auto& c : commands) {
    if (c.empty()) {
      std::fprintf(stderr, "measure: empty command\n");
      std::exit(2);
    }
    c.push_back(nullptr);
  }
  return commands;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::string(argv[3]) != "--") {
    std::fprintf(stderr, "usage: measure ROUNDS DIR -- COMMAND ARGS... [';' COMMAND ARGS...]...\n");
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  const char* dir = argv[2];
  auto commands = split_commands(argc - 4, argv + 4);
  size_t n = commands.size();
  for (auto& c : commands) run(c, dir);

  std::vector<std::vector<Sample>> samples(n);
  for (int r = 0; r < rounds; ++r)
    for (size_t i = 0; i < n; ++i) samples[i].push_back(run(commands[i], dir));

  for (size_t i = 0; i < n; ++i) {
    std::vector<double> wall, cpu;
    long rss = 0;
    for (const Sample& s : samples[i]) {
      wall.push_back(s.wall_ms);
      cpu.push_back(s.cpu_ms);
      rss = std::max(rss, s.rss_kb);
    }
    std::printf("cmd %zu wall_ms %.3f cpu_ms %.3f rss_kb %ld", i, median(wall), median(cpu), rss);
    for (size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      std::vector<double> ratio, cpu_ratio;
      for (int r = 0; r < rounds; ++r) {
        ratio.push_back(samples[i][r].wall_ms / samples[j][r].wall_ms);
        cpu_ratio.push_back(samples[i][r].cpu_ms / std::max(samples[j][r].cpu_ms, 1e-3));
      }
      const auto [low, high] = std::minmax_element(ratio.begin(), ratio.end());
      std::printf(" ratio_to_%zu %.3f low_to_%zu %.3f high_to_%zu %.3f cpu_ratio_to_%zu %.3f", j,
                  median(ratio), j, *low, j, *high, j, median(cpu_ratio));
    }
    std::printf("\n");
  }
  return 0;
}
