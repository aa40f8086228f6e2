#include "driver/diagnostic_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The located channel hands each report to a plain function, and a fatal
// failure ends the process from inside the parse: what is kept for the
// document has to outlive both, so it lives here, for this one run.
struct Log {
  DiagnosticsFormat format = DiagnosticsFormat::text;
  std::string file;
  std::vector<FormattedDiagnostic> diagnostics;
  bool written = false;
};

Log& the_log() {
  static Log log;
  return log;
}

void keep(const LocatedRecord& record) {
  the_log().diagnostics.push_back(formatted(record));
}

// How the located message of each kind begins or what it holds. The first
// row that fits names the kind; an error that fits none is a scanner failure.
struct Wording {
  std::string_view kind;
  std::string_view text;
  bool at_start;
};

constexpr Wording kWordings[] = {
    {"syntax-error", "parse error", true},
    {"stack-overflow", "parser stack overflow", true},
    {"translation-limit", "translation limit exceeded: ", true},
    {"out-of-memory", "out of dynamic memory", true},
    {"undeclared-in-assignment", "Undeclared ID used in assignment", true},
    {"undeclared-in-expression", "Undeclared ID used in expression", true},
    {"undeclared-in-call", "Undeclared ID used in function call", true},
    {"undeclared-function", "Undeclared function in function call", true},
    {"function-redeclared", "Cannot declare function", true},
    {"output-not-declared", "Output not declared", true},
    {"variable-is-parameter", "Var already defined in parameter", true},
    {"too-many-parameters", "Max number of parameter reached", true},
    {"too-many-variables", "Max number of var reached", true},
    {"too-many-statements", "Max number of statement reached", true},
    {"isolated-expression", "Isolated expression", true},
    {"invalid-assignment", "Invalid assignment", true},
    {"c-keyword", " is a C keyword", false},
    {"c-wrapper-name", " is a name the generated main uses", false},
    {"c-library-function", " is a C library function", false},
    {"parameter-declared-twice", "parameter '", true},
    {"variable-declared-twice", "variable '", true},
    {"comment-in-isolated-expression", "isolated expression holds a repair comment", true},
    {"doubled-assignment-undeclared", " assigned with '==' stays undeclared", false},
    {"main-never-defined", "main function '", true},
};

std::string_view kind_of(const LocatedRecord& record) {
  for (const Wording& w : kWordings) {
    const bool fits = w.at_start ? record.message.starts_with(w.text)
                                 : record.message.find(w.text) != std::string_view::npos;
    if (fits) return w.kind;
  }
  return record.severity == Severity::error ? "scanner-failure" : "unknown";
}

bool names_nothing(std::string_view kind) {
  return kind == "translation-limit" || kind == "out-of-memory" || kind == "scanner-failure";
}

std::string first_quoted(std::string_view message) {
  const size_t open = message.find('\'');
  if (open == std::string_view::npos) return {};
  const size_t close = message.find('\'', open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(message.substr(open + 1, close - open - 1));
}

void finish_at_exit() {
  finish_diagnostic_log();
}

}  // namespace

FormattedDiagnostic formatted(const LocatedRecord& record) {
  FormattedDiagnostic d{
      kind_of(record), record.severity, std::string(record.message), {}, record.where, {}};
  if (!names_nothing(d.kind)) d.name = first_quoted(record.message);
  if (!record.note.empty()) d.notes.emplace_back(record.note);
  return d;
}

void start_diagnostic_log(DiagnosticsFormat format, const char* file) {
  if (format == DiagnosticsFormat::text) return;
  Log& log = the_log();
  log.format = format;
  log.file = file;
  located.record = keep;
  // A translation limit ends the run inside the parse: its diagnostic, the
  // last one, is then written on the way out.
  std::atexit(finish_at_exit);
}

void finish_diagnostic_log() {
  Log& log = the_log();
  if (log.format == DiagnosticsFormat::text || log.written) return;
  log.written = true;
  const std::string document = log.format == DiagnosticsFormat::json
                                   ? diagnostics_json(log.diagnostics, log.file)
                                   : diagnostics_sarif(log.diagnostics, log.file, VOSTREL_VERSION);
  std::fwrite(document.data(), 1, document.size(), stderr);
}
