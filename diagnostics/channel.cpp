#include "diagnostics/channel.h"

#include <cstdio>

void yyerror(const char* message) {
  std::printf("/*%s\n\t\t*/", message);
}
