/*
 * Counts every message before printing it as a C comment or passing it on, so a listener that
 * reads the count finds its own included.
 */
#include "diagnostics/channel.h"

#include <cstdio>

namespace {
int reported = 0;
bool comments_shown = true;
}  // namespace

void (*diagnostic_listener)(const char* message) = nullptr;

void yyerror(const char* message) {
  ++reported;
  if (comments_shown) std::printf("/*%s\n\t\t*/", message);
  if (diagnostic_listener != nullptr) diagnostic_listener(message);
}

void show_comments(bool shown) {
  comments_shown = shown;
}

int diagnostics_reported() {
  return reported;
}
