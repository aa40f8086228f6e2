// vostrel-dap: the debug adapter of the vostrel language, speaking the
// Debug Adapter Protocol on standard input and output.
#include "dap/adapter.h"
#include "framing/stdio_program.h"

namespace {

constexpr const char* kHelp =
    "Usage: vostrel-dap [OPTION]...\n"
    "Run a vostrel program under an editor's debugger: the Debug Adapter\n"
    "Protocol on standard input and output.\n"
    "\n"
    "      --stdio     talk on standard input and output (the only way; accepted\n"
    "                  for the clients that pass it)\n"
    "  -h, --help      display this help and exit\n"
    "  -V, --version   output version information and exit\n"
    "\n"
    "An editor starts vostrel-dap itself; it is not meant to be run by hand.\n"
    "\n"
    "Exit status:\n"
    "  0  the client disconnected, or the input ended\n"
    "  2  a usage error\n";

// The adapter lives in this frame, so its destructor ends a run still under way before serve
// returns, while the transport both refer to still exists.
int serve(framing::Transport& transport) {
  dap::Adapter adapter(transport);
  return adapter.run();
}

}  // namespace

// serve is passed as a function because an adapter cannot be built until run_stdio_program has a
// transport to hand it; the adapter's own result is 0.
int main(int argc, char** argv) {
  return framing::run_stdio_program({"vostrel-dap", kHelp, VOSTREL_VERSION, serve}, argc, argv);
}
