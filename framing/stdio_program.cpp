/*
 * Reads the options of a program that talks over standard input and output; --help and --version
 * end the run there, and otherwise serve gets a Transport over the two descriptors and its result
 * becomes the exit status.
 */
#include "framing/stdio_program.h"

#include <getopt.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace framing {

namespace {

// 256 lies above every character value, so this id cannot meet a short option's letter; it matches
// no branch of the loop, and --stdio is accepted without effect.
enum OptionId { stdio_option = 256 };

const option kOptions[] = {
    {"stdio", no_argument, nullptr, stdio_option},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

int usage_error(const StdioProgram& program, const char* problem, const char* word) {
  std::fprintf(stderr, "%s: %s '%s'\nTry '%s --help'.\n", program.name, problem, word,
               program.name);
  return 2;
}

}  // namespace

int run_stdio_program(const StdioProgram& program, int argc, char** argv) {
  // Keeps getopt_long from printing its own message beside the one from usage_error.
  opterr = 0;
  int id;
  while ((id = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1) {
    if (id == 'h' || id == 'V') {
      if (id == 'h') std::fputs(program.help, stdout);
      if (id == 'V') std::printf("%s %s\n", program.name, program.version);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (id == '?') return usage_error(program, "unrecognized option", argv[optind - 1]);
  }
  if (optind < argc) return usage_error(program, "extra operand", argv[optind]);
  // A client that closes its end early makes a write fail, not the program end.
  std::signal(SIGPIPE, SIG_IGN);
  Transport transport(STDIN_FILENO, STDOUT_FILENO);
  return program.serve(transport);
}

}  // namespace framing
