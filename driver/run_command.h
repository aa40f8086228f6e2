// --run: the translated program run inside vostrel, after the translation.
#pragma once

#include "driver/options.h"

namespace vostrel_run {
struct SourcePositions;
}

// Runs the program that the function table holds with the operands after
// SOURCE as its arguments: what it prints goes to standard output after the
// diagnostics, a runtime error or the reason it is not run to standard
// error, located. Returns the exit status of the run.
int run_translated_program(const Options& options, const vostrel_run::SourcePositions& positions);
