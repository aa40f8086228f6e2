// The command line of a program that an editor starts to talk a protocol on
// standard input and output (the language server, the debug adapter): the
// options both take (--stdio, --help, --version), then the conversation.
#pragma once

#include "framing/transport.h"

namespace framing {

struct StdioProgram {
  const char* name;     // as the messages name it: "vostrel-lsp"
  const char* help;     // the whole of --help
  const char* version;  // printed after the name by --version
  // Talks on the transport until the client is done; its exit status.
  int (*serve)(Transport& transport);
};

// Reads the options, then serves; 2 on a usage error.
int run_stdio_program(const StdioProgram& program, int argc, char** argv);

}  // namespace framing
