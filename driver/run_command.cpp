/*
 * Runs the translated program, or declines to under --strict once a diagnostic was reported, and
 * puts either outcome into one RunResult, so that printing the output, reporting the problem and
 * returning the status follow a single path.
 */
#include "driver/run_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/channel.h"
#include "driver/located_setup.h"
#include "library/run/run.h"
#include "translate/function_table.h"

int run_translated_program(const Options& options, const vostrel_run::SourcePositions& positions) {
  const std::vector<std::string> arguments(options.run_arguments,
                                           options.run_arguments + options.run_argument_count);
  const auto form =
      options.standard_c ? vostrel_run::MainForm::standard_c : vostrel_run::MainForm::traditional;
  vostrel_run::RunResult result;
  if (options.strict && diagnostics_reported() > 0) {
    result.status = vostrel_run::kExitNotRun;
    result.problem = vostrel_run::RunProblem{
        false, kStartOfSource, "program not run: --strict, and a problem was repaired", {}};
  } else {
    result = vostrel_run::run_translation(function_table, main_name, form, positions, arguments);
  }
  std::fwrite(result.output.data(), 1, result.output.size(), stdout);
  if (result.problem) {
    const std::string text =
        vostrel_run::located_text(*result.problem, positions, run_report_channel(options));
    // stdout may be buffered, so without this flush the report could appear ahead of the program's
    // output when both go to the same terminal.
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  return result.status;
}
