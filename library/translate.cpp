// A translation from start to end: the parse with the observers the options
// ask for, the warnings that need the whole program, the C program, and the
// status the command line exits with.
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "diagnostics/exit_status.h"
#include "diagnostics/report.h"
#include "library/c_writer.h"
#include "parser/engine.h"
#include "parser/parse_tree.h"
#include "parser/trace.h"
#include "translate/actions.h"
#include "translate/translation.h"
#include "vostrel/vostrel.h"

namespace vostrel {

namespace {

constexpr const char* kNoMemory = "out of dynamic memory";

// The engine takes one observer; with both the trace and the tree asked
// for, a pair passes each event to the trace first, then to the tree.
struct ObserverPair final : ParseObserver {
  ParseObserver* first;
  ParseObserver* second;

  ObserverPair(ParseObserver* a, ParseObserver* b) : first(a), second(b) {}
  void token(int code, int terminal, const SourceSpan& where) override {
    first->token(code, terminal, where);
    second->token(code, terminal, where);
  }
  void shift(int state) override {
    first->shift(state);
    second->shift(state);
  }
  void reduce(int rule) override {
    first->reduce(rule);
    second->reduce(rule);
  }
  void grow(int capacity) override {
    first->grow(capacity);
    second->grow(capacity);
  }
  void end(int result) override {
    first->end(result);
    second->end(result);
  }
};

void set_up(Translation& t, const Options& options, const std::string& file_name) {
  Reporter& r = t.reporter;
  r.comments.stream = options.comments_to;
  r.errors.stream = options.errors_to;
  r.located = options.locations;
  r.style.color = options.locations && options.color;
  r.style.file_name = file_name.c_str();
  r.keep_all = options.all_diagnostics;
}

// The parse, and what follows it while the translation still stands.
int run(Translation& t, const Options& options, Result& result) {
  std::optional<ParseTrace> trace;
  std::optional<ParseTreeBuilder> tree;
  std::optional<ObserverPair> both;
  if (options.trace) trace.emplace(t.reporter.errors, t.scanner);
  if (options.tree_graph) tree.emplace(t.scanner);
  ParseObserver* observer = trace && tree ? &both.emplace(&*trace, &*tree)
                            : trace       ? static_cast<ParseObserver*>(&*trace)
                            : tree        ? &*tree
                                          : nullptr;
  if (trace) t.reporter.listener = &*trace;
  const int parsed = parse(t, observer);
  t.reporter.listener = nullptr;
  if (parsed == kParseStopped) return parsed;
  if (tree) result.tree = tree->dot();
  if (options.comments_to != nullptr && !result.tree.empty()) {
    std::fwrite(result.tree.data(), 1, result.tree.size(), options.comments_to);
    result.tree.clear();
  }
  if (parsed == kParseAccepted) check_program(t);
  return parsed;
}

// The fatal message stands alone on standard error unless a located report
// gave it already.
void stopped(const Options& options, Reporter& reporter, Result& result) {
  if (!options.locations) {
    reporter.errors.write(reporter.failure());
    reporter.errors.write("\n");
  }
  result.status = kExitFatal;
}

Result finish(Translation& t, const Options& options, int parsed) {
  Result result;
  Reporter& r = t.reporter;
  if (parsed != kParseStopped) {
    t.main_index =
        write_program(result.program, t.functions, t.main_name,
                      options.standard_c ? WrapperStyle::standard_c : WrapperStyle::traditional);
    result.status = parsed != kParseAccepted            ? kExitIncomplete
                    : options.strict && r.commented > 0 ? kExitIncomplete
                                                        : kExitSuccess;
  } else {
    stopped(options, r, result);
  }
  result.comments = std::move(r.comments.text);
  result.errors = std::move(r.errors.text);
  result.diagnostics = std::move(r.diagnostics);
  return result;
}

Result out_of_memory(const Options& options) {
  Result result;
  result.status = kExitFatal;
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
Result translate_with(const Options& options, std::string_view name, Attach attach) {
  std::unique_ptr<Translation> t = Translation::create();
  if (!t) return out_of_memory(options);
  const std::string file_name(name);
  set_up(*t, options, file_name);
  attach(t->scanner);
  Result result;
  const int parsed = run(*t, options, result);
  Result finished = finish(*t, options, parsed);
  if (parsed != kParseStopped) finished.tree = std::move(result.tree);
  return finished;
}

}  // namespace

Result translate(std::string_view source, const Options& options, std::string_view name) {
  return translate_with(options, name, [source](Scanner& s) { s.read_text(source); });
}

Result translate(std::FILE* source, const Options& options, std::string_view name) {
  return translate_with(options, name, [source](Scanner& s) { s.in = source; });
}

}  // namespace vostrel
