// The register machine that runs the compact form, with the checks that C
// leaves undefined: a variable read before it is set, an operation whose
// result its type cannot hold, and calls nested deeper than kMaxCallDepth.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "library/run/program.h"

namespace vostrel_run {

// C's own limit is its stack: some 100,000 calls of small functions on a
// default 8 MiB stack, far fewer of large ones.
inline constexpr int kMaxCallDepth = 100000;

struct RuntimeError {
  SourceSpan where;
  std::string message;
  std::string note;
};

struct Execution {
  std::string output;  // what the program prints
  int status = 0;      // its exit status
  std::optional<RuntimeError> error;
};

// Runs the wrapper main as the writer writes it, with `arguments` as the
// command-line arguments after the program's name.
Execution execute(const Program& program, const std::vector<std::string>& arguments);

}  // namespace vostrel_run
