// The run sequence of vostrel: choose the source, parse it once, write
// "output.c". A source path that cannot be opened leaves yyin null, and the
// scanner then reads standard input, as when no path is given.
#include <cstdio>

#include "driver/c_writer.h"
#include "parser/engine.h"
#include "scanner/scanner.h"

int main(int argc, char** argv) {
  ++argv, --argc;
  if (argc > 0)
    yyin = std::fopen(argv[0], "r");
  else
    yyin = stdin;
  yyparse();
  write_c_program();
  return 0;
}
