// A translation from start to end: the parse with the observers the options
// ask for, the warnings that need the whole program, the C program, and the
// status the command line exits with.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/exit_status.h"
#include "diagnostics/report.h"
#include "library/c_writer.h"
#include "library/kept_translation.h"
#include "library/run/c_layout.h"
#include "library/run/positions.h"
#include "library/run/run.h"
#include "parser/engine.h"
#include "parser/parse_tree.h"
#include "parser/syntax_tree.h"
#include "parser/trace.h"
#include "translate/actions.h"
#include "translate/translation.h"
#include "vostrel/vostrel.h"

namespace vostrel {

namespace {

constexpr const char* kNoMemory = "out of dynamic memory";

// The observers the options ask for. The engine takes one, so with more
// than one the watch passes each event to each in turn: the trace, the
// syntax tree that --graph=tree, --run and --line-directives read, then the
// source lines that --run's reports quote.
struct Watch final : ParseObserver {
  std::optional<ParseTrace> trace;
  std::optional<syntax::SyntaxTreeBuilder> tree;
  std::optional<vostrel_run::SourceLineRecorder> lines;
  std::vector<ParseObserver*> all;
  bool reports_begun = false;  // see flush_reports

  // Null when nothing watches, so that the engine runs as it always does.
  ParseObserver* observer() { return all.empty() ? nullptr : all.size() == 1 ? all[0] : this; }

  void token(int code, int terminal, const SourceSpan& where) override {
    for (ParseObserver* o : all) o->token(code, terminal, where);
  }
  void shift(int state) override {
    for (ParseObserver* o : all) o->shift(state);
  }
  void reduce(int rule) override {
    for (ParseObserver* o : all) o->reduce(rule);
  }
  void reduced(int rule, const SemanticValue* top, const SourceSpan* spans,
               const SemanticValue& result) override {
    for (ParseObserver* o : all) o->reduced(rule, top, spans, result);
  }
  void grow(int capacity) override {
    for (ParseObserver* o : all) o->grow(capacity);
  }
  void end(int result) override {
    for (ParseObserver* o : all) o->end(result);
  }
};

void set_up(Translation& t, const Options& options, const std::string& file_name) {
  Reporter& r = t.reporter;
  r.comments.stream = options.comments_to;
  r.comments.discard = options.quiet;
  r.errors.stream = options.errors_to;
  // A terminal shows each report as it is made; anything else takes them in
  // blocks, and all of them before the translation returns.
  r.errors.gather = options.errors_to != nullptr && isatty(fileno(options.errors_to)) != 1;
  // Comments on the same stream as the located reports (--run's) all come
  // before the reports, as a compiler's messages come before its summary.
  if (options.comments_to != nullptr && options.comments_to == options.errors_to)
    r.errors.gather = true;
  r.locate_parse_stop = options.run;
  r.settings = static_cast<const ReportSettings&>(options);  // its part, as it is
  r.style.color = options.locations && options.color;
  r.style.file_name = file_name.c_str();
}

// The parse, and what follows it while the translation still stands.
int run(Translation& t, const Options& options, Watch& watch, Result& result) {
  if (options.trace) watch.all.push_back(&watch.trace.emplace(t.reporter.errors, t.scanner));
  if (options.tree_graph || options.run || options.line_directives || options.syntax_tree)
    watch.all.push_back(&watch.tree.emplace(t));
  if (options.run) watch.all.push_back(&watch.lines.emplace(t));
  if (watch.trace) t.reporter.listener = &*watch.trace;
  const int parsed = parse(t, watch.observer());
  t.reporter.listener = nullptr;
  if (parsed == kParseStopped) return parsed;
  if (options.tree_graph) result.tree = tree_dot(watch.tree->tree());
  if (options.comments_to != nullptr && !result.tree.empty()) {
    std::fwrite(result.tree.data(), 1, result.tree.size(), options.comments_to);
    result.tree.clear();
  }
  if (parsed == kParseAccepted) check_program(t);
  return parsed;
}

// The reports gathered so far go out. When they share a stream with the
// comments (--run's standard error), they follow all of them, and the first
// starts a line of its own after the last comment's "*/".
void flush_reports(Reporter& r, const Options& options, Watch& watch) {
  if (!watch.reports_begun && options.comments_to != nullptr &&
      options.comments_to == options.errors_to && r.commented > 0 && !r.comments.discard) {
    std::fputc('\n', options.comments_to);
    watch.reports_begun = true;
  }
  r.errors.flush();
}

// The fatal message stands alone on standard error unless a located report
// gave it already, or the caller takes it from the diagnostics.
void stopped(const Options& options, Reporter& reporter, Result& result) {
  if (!options.locations && options.fatal_message) {
    reporter.errors.write(reporter.failure());
    reporter.errors.write("\n");
  }
  result.status = kExitFatal;
}

// --run's report as data, as its located text words it.
RunReport report_of(const vostrel_run::RunProblem& problem) {
  RunReport report{problem.at_run_time ? Severity::runtime_error : Severity::error,
                   problem.message,
                   problem.where,
                   {}};
  if (!problem.note.empty()) report.notes.push_back({problem.note, problem.where});
  return report;
}

// The program to run, or why it is not run.
vostrel_run::Prepared prepare(Translation& t, const Options& options, const Watch& watch) {
  if (options.strict && t.reporter.commented > 0)
    return {std::nullopt, vostrel_run::RunProblem{false,
                                                  kStartOfSource,
                                                  "program not run: --strict, and a problem was "
                                                  "repaired",
                                                  {}}};
  const auto form =
      options.standard_c ? vostrel_run::MainForm::standard_c : vostrel_run::MainForm::traditional;
  return vostrel_run::prepare_run(t.functions, t.main_name, form, watch.tree->tree());
}

void report_problem(Translation& t, const Options& options, const Watch& watch,
                    const vostrel_run::RunProblem& problem, Result& result) {
  const LocatedStyle style{options.color, t.reporter.style.file_name};
  t.reporter.errors.write(vostrel_run::located_text(problem, watch.lines->lines(), style));
  result.run_report = report_of(problem);
}

// --run: the program that output.c holds, run after the translation; what
// it prints and what went wrong join the translation's own output.
void run_program(Translation& t, const Options& options, Watch& watch, Result& result) {
  Reporter& r = t.reporter;
  // The translation's reports come before anything the program prints.
  flush_reports(r, options, watch);
  if (options.before_run) options.before_run(result.program);
  const vostrel_run::RunResult run = vostrel_run::run_prepared(
      prepare(t, options, watch), options.arguments, {options.max_steps, options.run_control});
  // What the program prints is its own, not a comment of the translator:
  // quiet drops the comments only.
  if (options.output_to != nullptr) {
    std::fwrite(run.output.data(), 1, run.output.size(), options.output_to);
    std::fflush(options.output_to);
  } else {
    r.comments.discard = false;
    r.comments.write(run.output);
  }
  if (run.problem) {
    // What the program printed stands before the report, as in a terminal.
    if (r.comments.stream != nullptr) std::fflush(r.comments.stream);
    report_problem(t, options, watch, *run.problem, result);
  }
  result.status = run.status;
}

// Where each stop point's statement starts in output.c: the line of the
// function's statement that holds it, and the line breaks of that
// statement's text before the stop point's first token.
std::vector<std::vector<int32_t>> stop_lines(const vostrel_run::Program& program,
                                             const ProgramLines& lines,
                                             const syntax::SyntaxTree& tree) {
  std::vector<std::vector<int32_t>> out;
  for (size_t f = 0; f < program.functions.size(); ++f) {
    std::vector<int32_t>& own = out.emplace_back();
    const syntax::FunctionNodes* nodes =
        f < tree.functions().size() ? &tree.functions()[f] : nullptr;
    for (const vostrel_run::StopPoint& stop : program.functions[f].stops) {
      int32_t line = 0;
      if (stop.kind == vostrel_run::StopKind::output) {
        line = f < lines.returns.size() ? lines.returns[f] : 0;
      } else if (nodes != nullptr && stop.top >= 0 && f < lines.statements.size() &&
                 static_cast<size_t>(stop.top) < lines.statements[f].size()) {
        line = lines.statements[f][static_cast<size_t>(stop.top)];
        std::vector<vostrel_run::Piece> pieces;
        const syntax::Node& top = tree.node(nodes->statements[static_cast<size_t>(stop.top)]);
        vostrel_run::statement_pieces(tree, tree.child(top, 0), pieces);
        const SourceSpan& span = tree.node(stop.node).span;
        int32_t breaks = 0;
        for (const vostrel_run::Piece& piece : pieces) {
          if (piece.kind == vostrel_run::PieceKind::newline) ++breaks;
          if (piece.node >= 0 && tree.node(piece.node).span.offset >= span.offset) break;
        }
        line += breaks;
      }
      own.push_back(line);
    }
  }
  return out;
}

// The program kept for a caller that runs it: prepared as --run prepares
// it, or reported as --run reports why it is not run.
void keep_program(Translation& t, const Options& options, const Watch& watch, Result& result,
                  KeptTranslation& kept) {
  t.reporter.errors.flush();
  vostrel_run::Prepared prepared = prepare(t, options, watch);
  if (prepared.problem) {
    report_problem(t, options, watch, *prepared.problem, result);
    result.status = vostrel_run::kExitNotRun;
    return;
  }
  ProgramLines lines;
  std::string text;
  write_program(text, t.functions, t.main_name,
                options.standard_c ? WrapperStyle::standard_c : WrapperStyle::traditional, nullptr,
                &lines);
  const syntax::SyntaxTree& tree = watch.tree->tree();
  kept.output_lines = stop_lines(*prepared.program, lines, tree);
  if (tree.header() >= 0) kept.header = tree.node(tree.header()).span;
  kept.program = std::move(prepared.program);
}

Result finish(Translation& t, const Options& options, int parsed, Watch& watch,
              KeptTranslation* kept) {
  Result result;
  Reporter& r = t.reporter;
  if (parsed != kParseStopped) {
    std::optional<vostrel_run::LineMap> lines;
    if (options.line_directives)
      lines = vostrel_run::line_map(watch.tree->tree(), r.style.file_name);
    t.main_index =
        write_program(result.program, t.functions, t.main_name,
                      options.standard_c ? WrapperStyle::standard_c : WrapperStyle::traditional,
                      lines ? &*lines : nullptr);
    result.status = parsed != kParseAccepted            ? kExitIncomplete
                    : options.strict && r.commented > 0 ? kExitIncomplete
                    : r.promoted > 0                    ? kExitIncomplete
                                                        : kExitSuccess;
    result.translation_status = result.status;
    if (kept != nullptr)
      keep_program(t, options, watch, result, *kept);
    else if (options.run)
      run_program(t, options, watch, result);
  } else {
    stopped(options, r, result);
    result.translation_status = result.status;
  }
  flush_reports(r, options, watch);
  result.comments = std::move(r.comments.text);
  result.errors = std::move(r.errors.text);
  result.diagnostics = std::move(r.diagnostics);
  return result;
}

Result out_of_memory(const Options& options) {
  Result result;
  result.status = kExitFatal;
  result.translation_status = kExitFatal;
  result.diagnostics.push_back(
      {DiagnosticKind::out_of_memory, Severity::error, kNoMemory, {}, {0, 0, 1, 1, 1, 1}, {}, {}});
  std::string line = std::string(kNoMemory) + "\n";
  if (options.errors_to != nullptr)
    std::fwrite(line.data(), 1, line.size(), options.errors_to);
  else
    result.errors = line;
  return result;
}

template <typename Attach>
Result translate_with(const Options& options, std::string_view name, Attach attach,
                      KeptTranslation* kept = nullptr) {
  std::unique_ptr<Translation> t = Translation::create();
  if (!t) return out_of_memory(options);
  const std::string file_name(name);
  set_up(*t, options, file_name);
  attach(t->scanner);
  Result result;
  Watch watch;
  if (options.run && options.run_control != nullptr) options.run_control->expect_run();
  const int parsed = run(*t, options, watch, result);
  Result finished = finish(*t, options, parsed, watch, kept);
  if (parsed != kParseStopped) finished.tree = std::move(result.tree);
  if (options.syntax_tree)
    finished.syntax_tree = std::make_shared<const syntax::SyntaxTree>(watch.tree->take());
  return finished;
}

}  // namespace

Result translate(std::string_view source, const Options& options, std::string_view name) {
  return translate_with(options, name, [source](Scanner& s) { s.read_text(source); });
}

Result translate(std::FILE* source, const Options& options, std::string_view name) {
  return translate_with(options, name, [source](Scanner& s) { s.in = source; });
}

KeptTranslation translate_kept(std::string_view source, const Options& options,
                               std::string_view name) {
  Options run = options;
  run.run = true;
  run.run_control = nullptr;
  KeptTranslation kept;
  kept.result = translate_with(
      run, name, [source](Scanner& s) { s.read_text(source); }, &kept);
  return kept;
}

}  // namespace vostrel
