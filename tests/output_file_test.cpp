// The output file against what happens around it, on the real program: a
// signal that arrives while the program is written or while it runs, a link in a directory
// deeper than PATH_MAX, a file with a second hard link. Each case runs
// vostrel in a fresh directory and looks at every entry afterwards.
//
// The signal must arrive while the temporary file exists, which lasts
// microseconds; the test build's vostrel stops itself (SIGSTOP) just before
// the rename when VOSTREL_TEST_STOP_BEFORE_RENAME is set, so the moment is
// certain rather than likely.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tests/robust_outcome.h"

namespace {

namespace fs = robust::fs;

const std::string kSource =
    "main function = f;\nfunction f ( input a )\nbegin var x; x = a; output x; end\n";
const std::string kHeaderLine = "/*Output C file translated by YACC\n";

constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Starts vostrel with `arguments` in the directory `directory` (a
// descriptor), its standard streams on /dev/null, the caught signals as a
// shell's foreground job has them, `ignored` ignored.
pid_t start_vostrel(int directory, const std::vector<std::string>& arguments, bool stop,
                    int ignored = 0, const char* errors = nullptr) {
  const pid_t child = fork();
  if (child != 0) return child;
  for (int signal : kCaughtSignals) std::signal(signal, SIG_DFL);
  if (ignored != 0) std::signal(ignored, SIG_IGN);
  if (fchdir(directory) != 0) _exit(126);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(errors != nullptr ? open(errors, O_WRONLY | O_CREAT | O_TRUNC, 0644) : null, 2);
  if (stop) setenv("VOSTREL_TEST_STOP_BEFORE_RENAME", "1", 1);
  std::vector<std::string> words = {VOSTREL_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

int finish(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

std::vector<std::string> entries_of(const fs::path& dir) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir))
    entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  return entries;
}

struct SignalCase {
  const char* name;
  int signal;
  bool ignored = false;  // as under nohup: the run goes on and writes the program
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class SignalWhileWriting : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalWhileWriting, LeavesNoTemporaryFileBehind) {
  const SignalCase& c = GetParam();
  robust::Workspace work;
  const fs::path& dir = work.path();
  robust::write_file(dir / "input.src", kSource);
  robust::write_file(dir / "output.c", robust::kSentinel);
  const int directory = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  const pid_t child = start_vostrel(directory, {"input.src"}, true, c.ignored ? c.signal : 0);
  close(directory);
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status)) << "vostrel did not stop before the rename";
  const std::vector<std::string> during = entries_of(dir);
  ASSERT_EQ(during.size(), 3u);
  EXPECT_EQ(during[0].substr(0, 10), ".output.c.");

  kill(child, c.signal);
  kill(child, SIGCONT);
  status = finish(child);
  EXPECT_EQ(entries_of(dir), (std::vector<std::string>{"input.src", "output.c"}));
  if (c.ignored) {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(robust::read_file(dir / "output.c").substr(0, kHeaderLine.size()), kHeaderLine);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(robust::read_file(dir / "output.c"), robust::kSentinel);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileWriting,
                         testing::Values(SignalCase{"Interrupt", SIGINT},
                                         SignalCase{"Terminate", SIGTERM},
                                         SignalCase{"HangUp", SIGHUP},
                                         SignalCase{"BrokenPipe", SIGPIPE},
                                         SignalCase{"IgnoredHangUp", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With --run and -o, the program is written before it runs: a run that
// never ends, stopped by a signal, leaves the file whole. The test build's
// vostrel stops before the rename, which only a program written before the
// run can reach while the endless loop still waits; then the run goes on, and
// the signal ends it once the file is in place: the program, interrupted,
// with a report of where it was and the status a shell gives a program that
// the signal ended. A signal that comes before the machine stands ready
// interrupts it at its first step, so the place may be either statement.
const std::string kEndlessLoop =
    "main function = f;\nfunction f ( input a )\nbegin var x; x = a;\n"
    "while ( x > 0 ) do begin x = x + 0; end;\noutput x; end\n";

// Waits, a bounded time, for `ready`; false when it never came.
template <typename Ready>
bool wait_for(Ready ready) {
  for (int tries = 0; tries < 6000; ++tries) {
    if (ready()) return true;
    usleep(10000);
  }
  return false;
}

TEST(OutputFile, RunThatNeverEndsLeavesTheProgramWritten) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    robust::Workspace work;
    const fs::path& dir = work.path();
    robust::write_file(dir / "input.src", kEndlessLoop);
    robust::write_file(dir / "out.c", robust::kSentinel);
    const int directory = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    const pid_t child =
        start_vostrel(directory, {"--run", "-o", "out.c", "input.src", "1"}, true, 0, "errors");
    close(directory);
    int status = 0;
    const bool stopped = wait_for([&] {
      return waitpid(child, &status, WUNTRACED | WNOHANG) == child && WIFSTOPPED(status);
    });
    if (!stopped) kill(child, SIGKILL);
    ASSERT_TRUE(stopped) << "the program was not written before the run";
    kill(child, SIGCONT);
    EXPECT_TRUE(wait_for([&] { return robust::read_file(dir / "out.c") != robust::kSentinel; }));
    kill(child, signal);
    status = finish(child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    const std::string report = robust::read_file(dir / "errors");
    const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
    EXPECT_EQ(report.rfind("input.src:", 0), 0u) << report;
    EXPECT_NE(report.find("runtime error: the program was interrupted by " + name),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("note: in 'f', 1 call deep"), std::string::npos) << report;
    EXPECT_EQ(robust::read_file(dir / "out.c").substr(0, kHeaderLine.size()), kHeaderLine);
    EXPECT_EQ(entries_of(dir), (std::vector<std::string>{"errors", "input.src", "out.c"}));
  }
}

// A chain of directories whose absolute path is longer than PATH_MAX (4096),
// made and removed one level at a time, as no single path may name it.
class DeepDirectory {
 public:
  static constexpr int kLevels = 25;  // of 200 bytes each: some 5000 bytes

  explicit DeepDirectory(const fs::path& top) {
    const std::string name(200, 'd');
    int at = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < kLevels && at >= 0; ++level) {
      levels_.push_back(at);
      mkdirat(at, name.c_str(), 0755);
      at = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
    }
    bottom_ = at;
  }
  ~DeepDirectory() {
    const std::string name(200, 'd');
    if (bottom_ >= 0) {
      for (const char* entry : {"input.src", "real.c", "link.c"}) unlinkat(bottom_, entry, 0);
      close(bottom_);
    }
    for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
      unlinkat(*level, name.c_str(), AT_REMOVEDIR);
      close(*level);
    }
  }
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;
  int bottom() const { return bottom_; }

 private:
  std::vector<int> levels_;
  int bottom_ = -1;
};

std::string read_at(int directory, const char* name) {
  std::string text;
  const int fd = openat(directory, name, O_RDONLY);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

void write_at(int directory, const char* name, const std::string& text) {
  const int fd = openat(directory, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ADD_FAILURE();
  close(fd);
}

// The link is read relative to its own directory, not through an absolute
// path that the system would refuse as too long.
TEST(OutputFile, LinkStaysALinkInADirectoryDeeperThanPathMax) {
  robust::Workspace work;
  DeepDirectory deep(work.path());
  ASSERT_GE(deep.bottom(), 0);
  write_at(deep.bottom(), "input.src", kSource);
  write_at(deep.bottom(), "real.c", std::string(robust::kSentinel));
  ASSERT_EQ(symlinkat("real.c", deep.bottom(), "link.c"), 0);

  const int status = finish(start_vostrel(deep.bottom(), {"-o", "link.c", "input.src"}, false));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat link;
  ASSERT_EQ(fstatat(deep.bottom(), "link.c", &link, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(read_at(deep.bottom(), "real.c").substr(0, kHeaderLine.size()), kHeaderLine);
}

// Both names see the new program: the file is written in place.
TEST(OutputFile, HardLinkedFileKeepsItsLinks) {
  robust::Workspace work;
  const fs::path& dir = work.path();
  robust::write_file(dir / "input.src", kSource);
  robust::write_file(dir / "output.c", std::string(robust::kSentinel) + std::string(5000, '#'));
  fs::create_hard_link(dir / "output.c", dir / "other.c");
  const int directory = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  const int status = finish(start_vostrel(directory, {"input.src"}, false));
  close(directory);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string program = robust::read_file(dir / "output.c");
  EXPECT_EQ(program.substr(0, kHeaderLine.size()), kHeaderLine);
  EXPECT_EQ(program.back(), '}');  // the longer old text is cut off
  EXPECT_EQ(robust::read_file(dir / "other.c"), program);
  EXPECT_EQ(fs::hard_link_count(dir / "output.c"), 2u);
  EXPECT_EQ(entries_of(dir), (std::vector<std::string>{"input.src", "other.c", "output.c"}));
}

}  // namespace
