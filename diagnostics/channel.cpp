#include "diagnostics/channel.h"

#include <cstdio>

namespace {
int reported = 0;
}

void (*diagnostic_listener)(const char* message) = nullptr;

void yyerror(const char* message) {
  ++reported;
  std::printf("/*%s\n\t\t*/", message);
  if (diagnostic_listener != nullptr) diagnostic_listener(message);
}

int diagnostics_reported() {
  return reported;
}
