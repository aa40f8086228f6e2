#include "diagnostics/channel.h"

#include <cstdio>

namespace {
int reported = 0;
}

void yyerror(const char* message) {
  ++reported;
  std::printf("/*%s\n\t\t*/", message);
}

int diagnostics_reported() {
  return reported;
}
