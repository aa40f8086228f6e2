// vostrel-lsp: the language server of the vostrel language, speaking the
// Language Server Protocol on standard input and output.
#include <getopt.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "lsp/server.h"

namespace {

constexpr const char* kHelp =
    "Usage: vostrel-lsp [OPTION]...\n"
    "Serve the vostrel language to an editor: the Language Server Protocol on\n"
    "standard input and output.\n"
    "\n"
    "      --stdio     talk on standard input and output (the only way; accepted\n"
    "                  for the clients that pass it)\n"
    "  -h, --help      display this help and exit\n"
    "  -V, --version   output version information and exit\n"
    "\n"
    "An editor starts vostrel-lsp itself; it is not meant to be run by hand.\n"
    "\n"
    "Exit status:\n"
    "  0  the client asked for shutdown, then exit\n"
    "  1  the input ended, or exit came, without shutdown\n"
    "  2  a usage error\n";

enum OptionId { stdio_option = 256 };

const option kOptions[] = {
    {"stdio", no_argument, nullptr, stdio_option},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

int usage_error(const char* problem, const char* word) {
  std::fprintf(stderr, "vostrel-lsp: %s '%s'\nTry 'vostrel-lsp --help'.\n", problem, word);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  opterr = 0;
  int id;
  while ((id = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1) {
    if (id == 'h' || id == 'V') {
      if (id == 'h') std::fputs(kHelp, stdout);
      if (id == 'V') std::printf("vostrel-lsp %s\n", VOSTREL_VERSION);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (id == '?') return usage_error("unrecognized option", argv[optind - 1]);
  }
  if (optind < argc) return usage_error("extra operand", argv[optind]);
  // A client that closes its end early makes a write fail, not the server end.
  std::signal(SIGPIPE, SIG_IGN);
  framing::Transport transport(STDIN_FILENO, STDOUT_FILENO);
  lsp::Server server(transport);
  return server.run();
}
