// vostrel-lsp: the language server of the vostrel language, speaking the
// Language Server Protocol on standard input and output.
#include "framing/stdio_program.h"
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

// The server lives for this one call and holds the transport by reference, so the transport has to
// outlast it. The result is 0 once the client has asked for shutdown and 1 otherwise, the first
// two statuses that kHelp lists.
int serve(framing::Transport& transport) {
  lsp::Server server(transport);
  return server.run();
}

}  // namespace

// The braced values go by position, so their order has to match what run_stdio_program takes.
int main(int argc, char** argv) {
  return framing::run_stdio_program({"vostrel-lsp", kHelp, VOSTREL_VERSION, serve}, argc, argv);
}
