// Runs the vostrel program as a user does and tells what the user got.
//
// Each run happens in a fresh working directory holding a sentinel
// "output.c" (or the file named for the output instead), so a run that must
// leave the file alone can be told from one that rewrote it. The source reaches vostrel as a path
// (the usual way), or through a pipe, or typed at a terminal (a pseudo-terminal with echo off,
// ended with ^D). Every run has a deadline: a translator that stops making
// progress is reported as a hang, not waited for.
//
// `violations` holds the promises that no input may break: the run either
// takes the fatal path (one known message line on standard error, exit
// status 2, "output.c" untouched) or ends normally with a complete
// "output.c" (the header first, the wrapper's closing brace as the last
// byte); and standard output is nothing but the system's own diagnostics,
// each "/*" message "\n\t\t*/", a syntax error or stack overflow only last.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support.h"

namespace robust {

namespace fs = std::filesystem;

inline constexpr std::string_view kSentinel = "left by an earlier run\n";

// Every message that the parse engine and the rule actions print.
inline constexpr auto kDiagnostics = std::to_array<std::string_view>({
    "parse error",
    "parser stack overflow",
    "Cannot declare function, function name already used.",
    "Output not declared",
    "Max number of parameter reached",
    "Var already defined in parameter",
    "Max number of var reached",
    "Max number of statement reached",
    "Undeclared ID used in assignment",
    "Isolated expression",
    "Invalid assignment",
    "Undeclared ID used in expression",
    "Undeclared function in function call",
    "Undeclared ID used in function call",
});

inline constexpr std::string_view kLimitPrefix = "translation limit exceeded: ";

// The scanner's failures; translation limits all start with kLimitPrefix.
inline constexpr auto kScannerFailures = std::to_array<std::string_view>({
    "out of dynamic memory in yy_create_buffer()",
    "fatal error - scanner input buffer overflow",
    "input in flex scanner failed",
    "fatal flex scanner internal error--end of buffer missed",
    "fatal flex scanner internal error--no action found",
});

enum class Feed { path, pipe, terminal };

struct Invocation {
  std::string source;
  Feed feed = Feed::path;
  // The command line after the program name; by default the source's path
  // when it is fed as a path, nothing otherwise.
  std::optional<std::vector<std::string>> arguments;
  // Where the sentinel is placed and the C program is expected.
  std::string output = "output.c";
  // Runs in the working directory after the sentinel is placed, before vostrel.
  std::function<void(const fs::path&)> prepare;
  // Runs in the child, standard streams in place, just before vostrel starts.
  std::function<void()> in_child;
  std::chrono::milliseconds deadline{60000};
};

struct Outcome {
  int exit_status = -1;  // -1 when the process did not exit by itself
  int signal = 0;
  bool hung = false;
  std::string out;                              // standard output
  std::string err;                              // standard error
  bool output_written = false;                  // "output.c" no longer holds the sentinel
  std::string output_c;                         // its bytes when it is a regular file
  fs::perms output_perms = fs::perms::unknown;  // of the file, through a link
  bool output_is_link = false;
  // Everything in the working directory afterwards but the captured streams,
  // sorted, as paths relative to it.
  std::vector<std::string> entries;
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

// A private working directory, removed with everything in it.
class Workspace {
 public:
  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "vostrel-robust-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  }
  ~Workspace() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Writes `bytes` to a non-blocking descriptor until done, the reader is gone,
// or the deadline passes.
inline void feed_bytes(int fd, std::string_view bytes,
                       std::chrono::steady_clock::time_point until) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  size_t done = 0;
  while (done < bytes.size()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0 || (p.revents & (POLLERR | POLLHUP)))
      return;
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    if (n > 0) done += static_cast<size_t>(n);
  }
}

// A terminal delivers lines; ^D at the start of a line is the end of input.
inline void type_at_terminal(int master, std::string_view source,
                             std::chrono::steady_clock::time_point until) {
  feed_bytes(master, source, until);
  feed_bytes(master, source.empty() || source.back() == '\n' ? "\x04" : "\x04\x04", until);
}

struct Channel {
  int child_stdin = -1;  // what the child reads
  int parent_end = -1;   // what the parent writes into; -1 when nothing is fed
};

// A pseudo-terminal with echo off; the child reads its slave side.
inline Channel open_terminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return {};
  const int slave =
      grantpt(master) == 0 && unlockpt(master) == 0 ? open(ptsname(master), O_RDWR | O_NOCTTY) : -1;
  if (slave < 0) {
    close(master);
    return {};
  }
  termios mode{};
  tcgetattr(slave, &mode);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(slave, TCSANOW, &mode);
  return {slave, master};
}

inline Channel open_channel(Feed feed) {
  if (feed == Feed::terminal) return open_terminal();
  if (feed == Feed::path) return {open("/dev/null", O_RDONLY), -1};
  int fds[2];
  if (pipe(fds) != 0) return {};
  return {fds[0], fds[1]};
}

[[noreturn]] inline void exec_vostrel(const std::string& vostrel, const fs::path& dir,
                                      const Channel& channel, std::vector<std::string> arguments,
                                      const std::function<void()>& in_child) {
  signal(SIGPIPE, SIG_DFL);
  if (chdir(dir.c_str()) != 0) _exit(126);
  const int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(channel.child_stdin, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (channel.parent_end >= 0) close(channel.parent_end);
  std::string program = vostrel;
  std::vector<char*> argv = {program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (in_child) in_child();
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Waits for the child until the deadline, then kills it.
inline void await(pid_t child, std::chrono::steady_clock::time_point until, Outcome& outcome) {
  int status = 0;
  auto pause = std::chrono::microseconds(200);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      outcome.hung = true;
      return;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
  if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
}

inline std::vector<std::string> entries_of(const fs::path& dir) {
  std::vector<std::string> entries;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
    const std::string name = entry.path().lexically_relative(dir).string();
    if (name != ".stdout" && name != ".stderr") entries.push_back(name);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

inline Outcome run_vostrel(const std::string& vostrel, const Invocation& how) {
  const std::string program = fs::absolute(vostrel).string();  // the run changes directory
  Workspace work;
  const fs::path& dir = work.path();
  write_file(dir / how.output, kSentinel);
  if (how.feed == Feed::path) write_file(dir / "input.src", how.source);
  if (how.prepare) how.prepare(dir);

  Outcome outcome;
  const Channel channel = open_channel(how.feed);
  if (channel.child_stdin < 0) return outcome;
  signal(SIGPIPE, SIG_IGN);
  const auto until = std::chrono::steady_clock::now() + how.deadline;
  const bool with_path = how.feed == Feed::path;
  std::vector<std::string> arguments = how.arguments.value_or(
      with_path ? std::vector<std::string>{"input.src"} : std::vector<std::string>{});
  const pid_t child = fork();
  if (child == 0) exec_vostrel(program, dir, channel, std::move(arguments), how.in_child);
  close(channel.child_stdin);
  if (how.feed == Feed::pipe) {
    feed_bytes(channel.parent_end, how.source, until);
    close(channel.parent_end);
  } else if (how.feed == Feed::terminal) {
    type_at_terminal(channel.parent_end, how.source, until);
  }
  if (child > 0) await(child, until, outcome);
  if (how.feed == Feed::terminal) close(channel.parent_end);

  outcome.out = read_file(dir / ".stdout");
  outcome.err = read_file(dir / ".stderr");
  std::error_code ec;
  if (fs::is_regular_file(dir / how.output, ec)) {
    outcome.output_c = read_file(dir / how.output);
    outcome.output_written = outcome.output_c != kSentinel;
    outcome.output_perms = fs::status(dir / how.output, ec).permissions();
  }
  outcome.output_is_link = fs::is_symlink(dir / how.output, ec);
  outcome.entries = entries_of(dir);
  return outcome;
}

inline Outcome run_vostrel(const std::string& vostrel, std::string source) {
  Invocation how;
  how.source = std::move(source);
  return run_vostrel(vostrel, how);
}

// The messages of standard output in order, or nothing when it holds
// anything but well-formed diagnostic comments.
inline std::optional<std::vector<std::string>> diagnostics_of(std::string_view out) {
  std::vector<std::string> messages;
  constexpr std::string_view kOpen = "/*", kClose = "\n\t\t*/";
  while (!out.empty()) {
    if (out.substr(0, kOpen.size()) != kOpen) return std::nullopt;
    const size_t close = out.find(kClose);
    if (close == std::string_view::npos) return std::nullopt;
    messages.emplace_back(out.substr(kOpen.size(), close - kOpen.size()));
    out.remove_prefix(close + kClose.size());
  }
  return messages;
}

inline bool is_known_diagnostic(std::string_view message) {
  for (std::string_view known : kDiagnostics)
    if (message == known) return true;
  return false;
}

inline bool is_fatal_message(std::string_view message) {
  if (message.substr(0, kLimitPrefix.size()) == kLimitPrefix &&
      message.size() > kLimitPrefix.size())
    return true;
  for (std::string_view known : kScannerFailures)
    if (message == known) return true;
  return false;
}

inline void check_standard_output(const Outcome& o, std::vector<std::string>& problems) {
  const auto messages = diagnostics_of(o.out);
  if (!messages) {
    problems.push_back("standard output is not a sequence of diagnostic comments");
    return;
  }
  for (size_t i = 0; i < messages->size(); ++i) {
    const std::string& m = (*messages)[i];
    if (!is_known_diagnostic(m)) problems.push_back("unknown diagnostic \"" + m + "\"");
    const bool ends_parse = m == "parse error" || m == "parser stack overflow";
    if (ends_parse && i + 1 != messages->size())
      problems.push_back("diagnostics after \"" + m + "\"");
  }
}

inline void check_fatal_path(const Outcome& o, std::vector<std::string>& problems) {
  const bool one_line =
      !o.err.empty() && o.err.back() == '\n' && o.err.find('\n') == o.err.size() - 1;
  if (!one_line || !is_fatal_message(std::string_view(o.err).substr(0, o.err.size() - 1)))
    problems.push_back("exit status 2 with standard error \"" + o.err + "\"");
  if (o.output_written) problems.push_back("exit status 2 but output.c was written");
}

// True when the last diagnostic is one that stops the parse.
inline bool parse_stopped_early(const Outcome& o) {
  const auto messages = diagnostics_of(o.out);
  if (!messages || messages->empty()) return false;
  return messages->back() == "parse error" || messages->back() == "parser stack overflow";
}

// Status 0 after a parse that reached the end, 1 after one that stopped
// early; either way the whole C program was written.
inline void check_complete_output(const Outcome& o, std::vector<std::string>& problems) {
  const std::string status = "exit status " + std::to_string(o.exit_status);
  if (!o.err.empty()) problems.push_back(status + " with standard error \"" + o.err + "\"");
  if ((o.exit_status == 1) != parse_stopped_early(o))
    problems.push_back(status + " after diagnostics \"" + o.out + "\"");
  if (!o.output_written) {
    problems.push_back(status + " but output.c was not written");
    return;
  }
  const std::string_view c = o.output_c;
  if (c.substr(0, support::kOutputHeader.size()) != support::kOutputHeader)
    problems.push_back("output.c lacks its header");
  if (c.find(support::kWrapperHead) == std::string_view::npos)
    problems.push_back("output.c lacks the wrapper main");
  if (c.empty() || c.back() != '}')
    problems.push_back("output.c does not end with the brace of main");
}

inline std::vector<std::string> violations(const Outcome& o) {
  std::vector<std::string> problems;
  if (o.hung) return {"no result before the deadline"};
  if (o.signal != 0) return {"killed by signal " + std::to_string(o.signal)};
  check_standard_output(o, problems);
  if (o.exit_status == 2) {
    check_fatal_path(o, problems);
  } else if (o.exit_status == 0 || o.exit_status == 1) {
    check_complete_output(o, problems);
  } else {
    problems.push_back("exit status " + std::to_string(o.exit_status) + ", standard error \"" +
                       o.err + "\"");
  }
  return problems;
}

inline bool accepted_without_diagnostic(const Outcome& o) {
  return o.exit_status == 0 && o.out.empty() && violations(o).empty();
}

}  // namespace robust
