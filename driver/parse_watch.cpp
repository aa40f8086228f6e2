// The parse engine takes one observer; with both the trace and the tree
// asked for, a pair passes each event to the trace first, then to the tree.
#include "driver/parse_watch.h"

#include <cstdio>
#include <optional>

#include "parser/engine.h"
#include "parser/parse_tree.h"
#include "parser/trace.h"

namespace {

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

}  // namespace

struct ParseWatch::Observers {
  std::optional<ParseTrace> trace;
  std::optional<ParseTreeBuilder> tree;
  std::optional<ObserverPair> both;
};

ParseWatch::ParseWatch(const Options& options) {
  if (!options.trace && !options.tree_graph) return;
  observers_ = std::make_unique<Observers>();
  Observers& o = *observers_;
  if (options.trace) o.trace.emplace(stderr);
  if (options.tree_graph) o.tree.emplace();
  if (o.trace && o.tree)
    parse_observer = &o.both.emplace(&*o.trace, &*o.tree);
  else if (o.trace)
    parse_observer = &*o.trace;
  else
    parse_observer = &*o.tree;
}

ParseWatch::~ParseWatch() {
  if (observers_) parse_observer = nullptr;
}

void ParseWatch::finish() {
  if (observers_ && observers_->tree) observers_->tree->write_dot(stdout);
}
