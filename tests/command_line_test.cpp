// The command line and the promises around it, on the real program: every
// option, the operand in its forms, each usage mistake, and a run in a hostile
// setting (a source that cannot be read, closed standard descriptors, a full
// standard output, an output file that cannot be created or written). Each
// case runs vostrel in a fresh directory (robust_outcome.h) and checks its
// standard output, standard error, exit status, the output file and what else
// the directory holds afterwards.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "parser/automaton_views.h"
#include "tests/robust_outcome.h"

namespace {

namespace fs = robust::fs;
using robust::Feed;
using robust::Invocation;
using robust::Outcome;

// One use of an undeclared name: a diagnostic on standard output and a
// repair comment in the C program.
const std::string kSource =
    "main function = f;\n"
    "function f ( input a )\n"
    "begin\n"
    "  var x;\n"
    "  x = a + y;\n"
    "  output x;\n"
    "end\n";
const std::string kDiagnostic = "/*Undeclared ID used in expression\n\t\t*/";

const std::string kTry = "Try 'vostrel --help'.\n";
const std::string kUsageLine = "Usage: vostrel [OPTION]... [SOURCE]\n";

// Set by a child that was to run without privileges and could not.
constexpr int kCannotDropPrivileges = 77;

// What the output file must hold afterwards.
enum class Output {
  untouched,        // the sentinel of an earlier run
  plain,            // what `vostrel input.src` writes, byte for byte
  standard_c,       // the same functions, then the standard C main
  of_empty_source,  // the translation of an empty source
};

struct Case {
  const char* name;
  std::vector<std::string> args;
  Feed feed = Feed::path;  // pipe: the source on standard input
  std::string output = "output.c";
  void (*prepare)(const fs::path&) = nullptr;  // in the directory, before the run
  void (*in_child)() = nullptr;                // in the child, before vostrel starts
  int status = 0;
  std::string out = "";
  bool out_is_prefix = false;
  std::string err = "";
  bool err_is_prefix = false;
  Output written = Output::plain;
  std::vector<std::string> entries = {"input.src", "output.c"};
  fs::perms perms = fs::perms::unknown;  // checked unless unknown
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

void drop_privileges_and_check_access();
const std::string& program_for_nobody();

Outcome run(const Case& c) {
  Invocation how;
  how.source = kSource;
  how.feed = c.feed;
  how.arguments = c.args;
  how.output = c.output;
  if (c.prepare) how.prepare = c.prepare;
  if (c.in_child) how.in_child = c.in_child;
  if (c.in_child == drop_privileges_and_check_access)
    return robust::run_vostrel(program_for_nobody(), how);
  return robust::run_vostrel(VOSTREL_PROGRAM, how);
}

// The reference: the plain run's C program, checked byte for byte by the
// golden cases.
const std::string& plain_program() {
  static const std::string program = run(Case{.name = "plain", .args = {"input.src"}}).output_c;
  return program;
}

const std::string kTraditionalMain = "main(argc, argv )\n";
const std::string kStandardMain = "int main(int argc, char *argv[])\n";

std::string functions_of(const std::string& program, const std::string& main_line) {
  return program.substr(0, program.find(main_line));
}

void expect_output(const Case& c, const Outcome& got) {
  switch (c.written) {
    case Output::untouched:
      EXPECT_FALSE(got.output_written) << got.output_c.substr(0, 200);
      break;
    case Output::plain:
      EXPECT_EQ(got.output_c, plain_program());
      break;
    case Output::standard_c:
      EXPECT_EQ(functions_of(got.output_c, kStandardMain),
                functions_of(plain_program(), kTraditionalMain));
      EXPECT_NE(got.output_c.find(kStandardMain), std::string::npos) << got.output_c;
      break;
    case Output::of_empty_source:
      EXPECT_EQ(got.output_c,
                std::string(support::kOutputHeader) + support::wrapper_without_main("undefined"));
      break;
  }
}

// --- What the cases prepare -------------------------------------------------

void remove_output(const fs::path& dir) {
  fs::remove(dir / "output.c");
}

void remove_program(const fs::path& dir) {
  fs::remove(dir / "prog.c");
}

void make_directory_source(const fs::path& dir) {
  fs::create_directory(dir / "dir.src");
}

void name_source_like_an_option(const fs::path& dir) {
  fs::rename(dir / "input.src", dir / "-x.src");
}

// Readable by nobody; the directory open to all, so only the file refuses.
void lock_source(const fs::path& dir) {
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir / "input.src", fs::perms::none);
}

void restrict_output(const fs::path& dir) {
  fs::permissions(dir / "output.c",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The directory read-only to all; the file writable by all.
void lock_directory_of_writable_output(const fs::path& dir) {
  using P = fs::perms;
  fs::permissions(dir / "output.c", P::owner_read | P::owner_write | P::group_read |
                                        P::group_write | P::others_read | P::others_write);
  fs::permissions(dir, P::owner_read | P::owner_exec | P::group_read | P::group_exec |
                           P::others_read | P::others_exec);
}

// The directory open to all, so only the file refuses.
void make_output_read_only(const fs::path& dir) {
  fs::permissions(dir, fs::perms::all);
  fs::permissions(dir / "output.c",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

void link_output(const fs::path& dir) {
  fs::rename(dir / "output.c", dir / "real.c");
  fs::create_symlink("real.c", dir / "output.c");
}

// --- What the cases do in the child before vostrel starts -------------------

void close_standard_input() {
  close(STDIN_FILENO);
}
void close_standard_output() {
  close(STDOUT_FILENO);
}
void close_standard_error() {
  close(STDERR_FILENO);
}

void standard_output_on_full_device() {
  const int full = open("/dev/full", O_WRONLY);
  if (full < 0 || dup2(full, STDOUT_FILENO) < 0) _exit(126);
}

// Standard input is a pipe of `head`, `blocks` blocks of 64 KiB of `byte`
// (endless for -1) and `tail`, and the address space is 64 MiB. The writer
// dies of SIGPIPE once vostrel has gone.
void piped_in_little_memory(std::string_view head, char byte, int blocks, std::string_view tail) {
  int ends[2];
  if (pipe(ends) != 0) _exit(126);
  if (fork() == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    close(ends[0]);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    const std::string block(65536, byte);
    if (write(ends[1], head.data(), head.size()) < 0) _exit(0);
    for (int b = 0; b != blocks; ++b)
      if (write(ends[1], block.data(), block.size()) <= 0) _exit(0);
    if (write(ends[1], tail.data(), tail.size()) < 0) _exit(0);
    _exit(0);
  }
  close(ends[1]);
  if (dup2(ends[0], STDIN_FILENO) < 0) _exit(126);
  const rlimit limit{64 << 20, 64 << 20};
  if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
}

// One name that never ends: a token is held whole, and exhausts memory.
void endless_name_in_little_memory() {
  piped_in_little_memory("", 'a', -1, "");
}

// A syntax error at the first token, then endless empty lines: the source
// is read no further than the error's line.
void endless_lines_after_an_error() {
  piped_in_little_memory(")", '\n', -1, "");
}

// 128 MiB of blanks, then a program: the blanks are stepped over, not held.
void blanks_past_the_memory_limit() {
  piped_in_little_memory("", ' ', 2048,
                         "main function = f;function f(input a)begin var x;x = a;output x;end");
}

// A sanitizer's shadow memory is address space that no small limit leaves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

// Files stop growing past 100 bytes: more than the sentinel and a message on
// standard error, less than any C program.
void limit_file_size() {
  const rlimit limit{100, 100};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
}

void new_files_private_to_group() {
  umask(027);
}

// The program where the unprivileged user can run it. A build tree inside a
// directory that only its owner may enter (a clone in a mkdtemp directory,
// as CI makes) hides the built one, so a copy is made in a directory open to
// all, once a process, and removed with it.
const std::string& program_for_nobody() {
  static robust::Workspace open_to_all;
  static const std::string path = [] {
    constexpr fs::perms kOpen = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec;
    const fs::path copy = open_to_all.path() / "vostrel";
    std::error_code failed;
    fs::permissions(open_to_all.path(), kOpen, failed);
    if (!failed) fs::copy_file(VOSTREL_PROGRAM, copy, failed);
    if (!failed) fs::permissions(copy, kOpen, failed);
    return failed ? std::string(VOSTREL_PROGRAM) : copy.string();
  }();
  return path;
}

// Root reads every file, so the check of a file's permissions runs as nobody.
void drop_privileges() {
  if (geteuid() != 0) return;
  const gid_t nobody = 65534;
  if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
    _exit(kCannotDropPrivileges);
}

void drop_privileges_and_check_access() {
  drop_privileges();
  // The program itself must stay reachable to the unprivileged user.
  if (access(program_for_nobody().c_str(), X_OK) != 0) _exit(kCannotDropPrivileges);
}

std::string usage(const std::string& message) {
  return "vostrel: " + message + "\n" + kTry;
}

using P = fs::perms;

// clang-format off
const Case kCases[] = {
    // Options and operands.
    {.name = "source_path", .args = {"input.src"}, .out = kDiagnostic},
    {.name = "no_operand_reads_standard_input", .args = {}, .feed = Feed::pipe,
     .out = kDiagnostic, .entries = {"output.c"}},
    {.name = "dash_reads_standard_input", .args = {"-"}, .feed = Feed::pipe,
     .out = kDiagnostic, .entries = {"output.c"}},
    {.name = "double_dash_ends_the_options", .args = {"--", "-x.src"},
     .prepare = name_source_like_an_option, .out = kDiagnostic, .entries = {"-x.src", "output.c"}},
    {.name = "output_short", .args = {"-o", "prog.c", "input.src"}, .output = "prog.c",
     .out = kDiagnostic, .entries = {"input.src", "prog.c"}},
    {.name = "output_short_attached", .args = {"-oprog.c", "input.src"}, .output = "prog.c",
     .out = kDiagnostic, .entries = {"input.src", "prog.c"}},
    {.name = "output_long", .args = {"--output=prog.c", "input.src"}, .output = "prog.c",
     .out = kDiagnostic, .entries = {"input.src", "prog.c"}},
    {.name = "output_long_separate", .args = {"--output", "prog.c", "input.src"},
     .output = "prog.c", .out = kDiagnostic, .entries = {"input.src", "prog.c"}},
    {.name = "option_after_the_operand", .args = {"input.src", "-o", "prog.c"},
     .output = "prog.c", .out = kDiagnostic, .entries = {"input.src", "prog.c"}},
    {.name = "standard_c", .args = {"--standard-c", "input.src"}, .out = kDiagnostic,
     .written = Output::standard_c},
    {.name = "help_short", .args = {"-h", "input.src"}, .out = kUsageLine, .out_is_prefix = true,
     .written = Output::untouched},
    {.name = "help_long", .args = {"--help"}, .out = kUsageLine, .out_is_prefix = true,
     .written = Output::untouched},
    {.name = "version_short", .args = {"-V"}, .out = "vostrel " VOSTREL_VERSION "\n",
     .written = Output::untouched},
    {.name = "version_long", .args = {"input.src", "--version"},
     .out = "vostrel " VOSTREL_VERSION "\n", .written = Output::untouched},

    // What vostrel shows of itself and of the parse, beside the translation.
    {.name = "trace_with_output", .args = {"--trace", "-o", "prog.c", "input.src"},
     .output = "prog.c", .out = kDiagnostic, .err = "token 1:1 KW_MAIN 'main'\nshift to state 1\n",
     .err_is_prefix = true, .entries = {"input.src", "prog.c"}},
    {.name = "tree_graph_with_output", .args = {"input.src", "--graph=tree", "-oprog.c"},
     .output = "prog.c", .out = kDiagnostic + "digraph parse_tree {\n", .out_is_prefix = true,
     .entries = {"input.src", "prog.c"}},
    {.name = "report", .args = {"--report", "-o", "prog.c", "input.src"},
     .out = automaton_views::kReport, .written = Output::untouched},
    {.name = "scanner_graph", .args = {"--graph=scanner"}, .out = automaton_views::kScannerGraph,
     .written = Output::untouched},
    {.name = "parser_graph", .args = {"input.src", "--graph", "parser"},
     .out = automaton_views::kParserGraph, .written = Output::untouched},

    // Usage mistakes: nothing read, nothing written.
    {.name = "unknown_short_option", .args = {"-x", "input.src"}, .status = 2,
     .err = usage("invalid option -- 'x'"), .written = Output::untouched},
    {.name = "unknown_long_option", .args = {"--colour=always", "input.src"}, .status = 2,
     .err = usage("unrecognized option '--colour=always'"), .written = Output::untouched},
    {.name = "missing_argument_short", .args = {"input.src", "-o"}, .status = 2,
     .err = usage("option requires an argument -- 'o'"), .written = Output::untouched},
    {.name = "missing_argument_long", .args = {"input.src", "--output"}, .status = 2,
     .err = usage("option '--output' requires an argument"), .written = Output::untouched},
    {.name = "argument_to_a_plain_option", .args = {"--standard-c=yes", "input.src"},
     .status = 2, .err = usage("option '--standard-c' doesn't allow an argument"),
     .written = Output::untouched},
    {.name = "unknown_graph", .args = {"--graph=picture", "input.src"}, .status = 2,
     .err = usage("invalid argument 'picture' for '--graph'\n"
                  "Valid arguments are: 'scanner', 'parser', 'tree'"),
     .written = Output::untouched},
    {.name = "unknown_when", .args = {"--locations=sometimes", "input.src"}, .status = 2,
     .err = usage("invalid argument 'sometimes' for '--locations'\n"
                  "Valid arguments are: 'auto', 'always', 'never'"),
     .written = Output::untouched},
    {.name = "two_operands", .args = {"input.src", "other.src"}, .status = 2,
     .err = usage("extra operand 'other.src'"), .written = Output::untouched},
    {.name = "option_after_double_dash_is_an_operand", .args = {"input.src", "--", "-V"},
     .status = 2, .err = usage("extra operand '-V'"), .written = Output::untouched},

    // A source that cannot be read.
    {.name = "missing_source", .args = {"missing.src"}, .status = 2,
     .err = "vostrel: cannot open 'missing.src': No such file or directory\n",
     .written = Output::untouched},
    {.name = "source_is_a_directory", .args = {"dir.src"}, .prepare = make_directory_source,
     .status = 2, .err = "vostrel: cannot read 'dir.src': Is a directory\n",
     .written = Output::untouched, .entries = {"dir.src", "input.src", "output.c"}},
    {.name = "source_without_read_permission", .args = {"input.src"}, .prepare = lock_source,
     .in_child = drop_privileges_and_check_access, .status = 2,
     .err = "vostrel: cannot open 'input.src': Permission denied\n",
     .written = Output::untouched},

    // Closed standard descriptors are taken by /dev/null, not by a file.
    {.name = "closed_standard_input", .args = {}, .in_child = close_standard_input, .status = 1,
     .out = "/*parse error\n\t\t*/", .written = Output::of_empty_source},
    {.name = "closed_standard_output", .args = {"input.src"}, .in_child = close_standard_output},
    {.name = "closed_standard_error", .args = {"input.src"}, .in_child = close_standard_error,
     .out = kDiagnostic},

    // Standard output that loses the diagnostics.
    {.name = "standard_output_on_a_full_device", .args = {"input.src"},
     .in_child = standard_output_on_full_device, .status = 1,
     .err = "vostrel: write error on standard output: No space left on device\n",
     .written = Output::untouched},
    {.name = "help_on_a_full_device", .args = {"--help"},
     .in_child = standard_output_on_full_device, .status = 1,
     .err = "vostrel: write error on standard output: No space left on device\n",
     .written = Output::untouched},

    {.name = "report_on_a_full_device", .args = {"--report"},
     .in_child = standard_output_on_full_device, .status = 1,
     .err = "vostrel: write error on standard output: No space left on device\n",
     .written = Output::untouched},

    // --format: the source read up to the byte that ends it, the layout on
    // standard output only when all of it got there.
    {.name = "format_on_a_full_device", .args = {"--format", "input.src"},
     .in_child = standard_output_on_full_device, .status = 1,
     .err = "vostrel: write error on standard output: No space left on device\n",
     .written = Output::untouched},
    // Its only output would be lost.
    {.name = "format_with_standard_output_closed", .args = {"--format", "input.src"},
     .in_child = close_standard_output, .status = 1,
     .err = "vostrel: write error on standard output: Bad file descriptor\n",
     .written = Output::untouched},
    {.name = "format_of_an_endless_device_stops_at_its_nul", .args = {"--format", "/dev/zero"},
     .status = 1, .err = "/dev/zero:1:1: error: parse error: unexpected '\\x00'\n\\x00\n^~~~\n",
     .written = Output::untouched},
    {.name = "format_out_of_memory", .args = {"--format", "-"},
     .in_child = endless_name_in_little_memory, .status = 2, .err = "out of dynamic memory\n",
     .written = Output::untouched},
    {.name = "format_stops_at_a_syntax_error", .args = {"--format", "-"},
     .in_child = endless_lines_after_an_error, .status = 1,
     .err = "<stdin>:1:1: error: parse error: unexpected ')'\n)\n^\n", .written = Output::untouched},
    {.name = "format_holds_no_blanks", .args = {"--format", "-"},
     .in_child = blanks_past_the_memory_limit,
     .out = "main function = f;\n\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n",
     .written = Output::untouched},

    // The output file: replaced whole or not at all.
    {.name = "output_in_a_missing_directory", .args = {"-o", "missing/prog.c", "input.src"},
     .output = "missing/prog.c", .status = 1, .out = kDiagnostic,
     .err = "vostrel: cannot create 'missing/prog.c': No such file or directory\n",
     .written = Output::untouched, .entries = {"input.src"}},
    {.name = "failed_write_keeps_the_old_file", .args = {"input.src"},
     .in_child = limit_file_size, .status = 1, .out = kDiagnostic,
     .err = "vostrel: cannot write 'output.c': File too large\n", .written = Output::untouched},
    {.name = "failed_write_of_a_new_file_leaves_nothing", .args = {"-o", "prog.c", "input.src"},
     .output = "prog.c", .prepare = remove_program, .in_child = limit_file_size, .status = 1, .out = kDiagnostic,
     .err = "vostrel: cannot write 'prog.c': File too large\n", .written = Output::untouched,
     .entries = {"input.src"}},
    {.name = "replacement_keeps_the_permissions", .args = {"input.src"},
     .prepare = restrict_output, .out = kDiagnostic,
     .perms = P::owner_read | P::owner_write | P::group_read},
    {.name = "new_file_follows_the_umask", .args = {"input.src"}, .prepare = remove_output,
     .in_child = new_files_private_to_group, .out = kDiagnostic,
     .perms = P::owner_read | P::owner_write | P::group_read},
    // Permissions as an open for writing sees them.
    {.name = "writable_file_in_a_read_only_directory_is_written_in_place", .args = {"input.src"},
     .prepare = lock_directory_of_writable_output, .in_child = drop_privileges_and_check_access,
     .out = kDiagnostic},
    {.name = "read_only_file_is_refused", .args = {"input.src"},
     .prepare = make_output_read_only, .in_child = drop_privileges_and_check_access,
     .status = 1, .out = kDiagnostic,
     .err = "vostrel: cannot write 'output.c': Permission denied\n", .written = Output::untouched},
    {.name = "output_to_dev_null", .args = {"-o", "/dev/null", "input.src"}, .out = kDiagnostic,
     .written = Output::untouched},
};
// clang-format on

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, GivesTheUserThisOutcome) {
  const Case& c = GetParam();
  if (c.in_child == standard_output_on_full_device && !fs::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full here";
  if ((c.in_child == endless_name_in_little_memory || c.in_child == blanks_past_the_memory_limit ||
       c.in_child == endless_lines_after_an_error) &&
      kUnderSanitizer)
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
  const Outcome got = run(c);
  if (got.exit_status == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as nobody";
  ASSERT_FALSE(got.hung);
  EXPECT_EQ(got.exit_status, c.status);
  if (c.out_is_prefix)
    EXPECT_EQ(got.out.substr(0, c.out.size()), c.out) << got.out;
  else
    EXPECT_EQ(got.out, c.out);
  if (c.err_is_prefix)
    EXPECT_EQ(got.err.substr(0, c.err.size()), c.err) << got.err.substr(0, 2000);
  else
    EXPECT_EQ(got.err, c.err);
  expect_output(c, got);
  EXPECT_EQ(got.entries, c.entries);
  if (c.perms != fs::perms::unknown) {
    EXPECT_EQ(got.output_perms, c.perms);
  }
}

INSTANTIATE_TEST_SUITE_P(Vostrel, CommandLine, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Written to standard output, the C program follows the diagnostics whole.
TEST(CommandLineOutput, StandardOutputGetsDiagnosticsThenTheProgram) {
  const Outcome got = run(Case{.name = "stdout", .args = {"-o", "/dev/stdout", "input.src"}});
  EXPECT_EQ(got.out, kDiagnostic + plain_program());
}

// A link to the output file stays a link; the file it names gets the program.
TEST(CommandLineOutput, LinkNamesTheNewProgram) {
  const Outcome got = run(Case{.name = "link", .args = {"input.src"}, .prepare = link_output});
  EXPECT_TRUE(got.output_is_link);
  EXPECT_EQ(got.output_c, plain_program());
  EXPECT_EQ(got.entries, (std::vector<std::string>{"input.src", "output.c", "real.c"}));
}

}  // namespace
