// vostrel-lsp: the language server of the vostrel language, speaking the
// Language Server Protocol on standard input and output.
#include <unistd.h>

#include "lsp/server.h"

int main() {
  lsp::Transport transport(STDIN_FILENO, STDOUT_FILENO);
  lsp::Server server(transport);
  return server.run();
}
