#include "library/run/run.h"

#include "diagnostics/located.h"
#include "library/run/machine.h"
#include "parser/engine.h"
#include "translate/function_table.h"

namespace vostrel_run {

RunResult run_translation(const FunctionTable& table, const char* main_name, MainForm form,
                          const syntax::SyntaxTree& tree,
                          const std::vector<std::string>& arguments) {
  RunResult result;
  if (tree.result() != kParseAccepted) {
    result.status = kExitNotRun;
    result.problem = RunProblem{false,
                                tree.last_token(),
                                "program not run: the parse stopped here, so the C program is "
                                "incomplete",
                                {}};
    return result;
  }
  Compiled compiled = compile_program(table, main_name, form, tree);
  if (compiled.refusal) {
    result.status = kExitNotRun;
    result.problem =
        RunProblem{false, compiled.refusal->where, "program not run: " + compiled.refusal->message,
                   compiled.refusal->note};
    return result;
  }
  Execution execution = execute(*compiled.program, arguments);
  result.output = std::move(execution.output);
  result.status = execution.status;
  if (execution.error) {
    result.status = kExitRuntimeError;
    result.problem = RunProblem{true, execution.error->where, std::move(execution.error->message),
                                std::move(execution.error->note)};
  }
  return result;
}

std::string located_text(const RunProblem& problem, const SourceLines& lines,
                         const vostrel::LocatedStyle& style) {
  using vostrel::Severity;
  std::string text;
  vostrel::append_located(
      text, style, problem.at_run_time ? Severity::runtime_error : Severity::error, problem.where,
      problem.message, problem.note, lines.line_of(problem.where));
  return text;
}

}  // namespace vostrel_run
