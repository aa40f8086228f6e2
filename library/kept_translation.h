// A translation for a caller that runs the program itself, a statement at a
// time (the debugging session): the Result as translate() gives it with
// Options::run when the program is not run (why not is its run_report and
// the located report in its errors), and, when it can run, the compiled
// program and where each of its stop points stands in output.c.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "library/run/program.h"
#include "vostrel/vostrel.h"

namespace vostrel {

struct KeptTranslation {
  Result result;
  std::optional<vostrel_run::Program> program;
  // Per function, per stop point (CompiledFunction::stops): the line of
  // output.c, as written without #line lines, where its text starts.
  std::vector<std::vector<int32_t>> output_lines;
  SourceSpan header = kStartOfSource;  // the header's main name: the wrapper's call
};

KeptTranslation translate_kept(std::string_view source, const Options& options,
                               std::string_view name);

}  // namespace vostrel
