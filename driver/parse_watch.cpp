// The parse engine takes one observer; with more than one asked for, a list
// passes each event to the trace first, then to the tree, then to the
// recorder of places.
#include "driver/parse_watch.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "diagnostics/located.h"
#include "library/run/positions.h"
#include "parser/engine.h"
#include "parser/parse_tree.h"
#include "parser/trace.h"

namespace {

// The pointers are borrowed from the Observers that holds this list, and each callback walks them
// in the order they were pushed.
struct ObserverList final : ParseObserver {
  std::vector<ParseObserver*> observers;

  void token(int code, int terminal, const SourceSpan& where) override {
    for (ParseObserver* o : observers) o->token(code, terminal, where);
  }
  void shift(int state) override {
    for (ParseObserver* o : observers) o->shift(state);
  }
  void reduce(int rule) override {
    for (ParseObserver* o : observers) o->reduce(rule);
  }
  void reduced(int rule, const SemanticValue* top, const SourceSpan* spans,
               const SemanticValue& result) override {
    for (ParseObserver* o : observers) o->reduced(rule, top, spans, result);
  }
  void grow(int capacity) override {
    for (ParseObserver* o : observers) o->grow(capacity);
  }
  void end(int result) override {
    for (ParseObserver* o : observers) o->end(result);
  }
};

}  // namespace

// The observers live in place inside the optionals, so the addresses kept in `all` and in
// parse_observer are valid only as long as this heap block is.
struct ParseWatch::Observers {
  std::optional<ParseTrace> trace;
  std::optional<ParseTreeBuilder> tree;
  std::optional<vostrel_run::PositionRecorder> places;
  ObserverList all;
};

ParseWatch::ParseWatch(const Options& options) {
  const bool places = options.run || options.line_directives;
  // observers_ stays null here; the destructor, finish and positions test it before they touch
  // anything.
  if (!options.trace && !options.tree_graph && !places) return;
  observers_ = std::make_unique<Observers>();
  Observers& o = *observers_;
  if (options.trace) o.all.observers.push_back(&o.trace.emplace(stderr));
  if (options.tree_graph) o.all.observers.push_back(&o.tree.emplace());
  if (places) {
    o.all.observers.push_back(&o.places.emplace(located.quote_line));
    o.places->positions().file_name = located.file_name;
  }
  // A single observer is installed itself, which spares each event the walk through the list:
  // --trace alone gives a size of 1, and the engine then calls the trace directly.
  parse_observer = o.all.observers.size() == 1 ? o.all.observers[0] : &o.all;
}

const vostrel_run::SourcePositions* ParseWatch::positions() const {
  // The pointer leads into observers_, so it must not be used once this ParseWatch is gone.
  return observers_ && observers_->places ? &observers_->places->positions() : nullptr;
}

ParseWatch::~ParseWatch() {
  // Otherwise parse_observer would point into freed memory; a watch that installed nothing leaves
  // it alone.
  if (observers_) parse_observer = nullptr;
}

void ParseWatch::finish() {
  if (observers_ && observers_->tree) observers_->tree->write_dot(stdout);
}
