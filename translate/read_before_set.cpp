// The events are first arranged into a tree of loops by where they stand:
// everything inside a loop arrives between the loop's first event and the
// loop itself, so one walk with a stack of open loops places each event.
// Then one pass over the tree carries the sets of surely and possibly
// assigned names.
#include "translate/read_before_set.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

struct Node {
  const SourceSpan* loop = nullptr;  // null for the function's own statements
  std::vector<const void*> items;    // an Event or a Node, in the order fed
  std::vector<std::unique_ptr<Node>> children;
  std::vector<bool> is_node;
};

bool inside(const SourceSpan& loop, const SourceSpan& where) {
  return loop.offset <= where.offset && where.offset < loop.end_offset;
}

struct State {
  std::set<std::string> sure;
  std::set<std::string> possible;
};

}  // namespace

void ReadBeforeSet::clear() {
  events_.clear();
  loops_.clear();
}

void ReadBeforeSet::read(std::string_view name, const SourceSpan& where) {
  events_.push_back({std::string(name), where, true});
}

void ReadBeforeSet::assign(std::string_view name, const SourceSpan& where) {
  events_.push_back({std::string(name), where, false});
}

void ReadBeforeSet::loop(const SourceSpan& whole) {
  loops_.push_back(whole);
}

namespace {

template <typename Event>
struct Walk {
  std::vector<typename ReadBeforeSet::Finding>& findings;
  std::set<std::string> reported;

  static void assigned_inside(const Node& node, std::set<std::string>& names) {
    for (size_t k = 0; k < node.items.size(); ++k) {
      if (node.is_node[k]) {
        assigned_inside(*static_cast<const Node*>(node.items[k]), names);
        continue;
      }
      const auto& event = *static_cast<const Event*>(node.items[k]);
      if (!event.is_read) names.insert(event.name);
    }
  }

  void check(const Event& event, const State& state) {
    if (state.sure.contains(event.name) || reported.contains(event.name)) return;
    reported.insert(event.name);
    findings.push_back({event.name, event.where, !state.possible.contains(event.name)});
  }

  void run(const Node& node, State& state) {
    for (size_t k = 0; k < node.items.size(); ++k) {
      if (node.is_node[k]) {
        const Node& loop = *static_cast<const Node*>(node.items[k]);
        assigned_inside(loop, state.possible);
        State pass = state;
        run(loop, pass);
        continue;
      }
      const auto& event = *static_cast<const Event*>(node.items[k]);
      if (event.is_read) {
        check(event, state);
      } else {
        state.sure.insert(event.name);
        state.possible.insert(event.name);
      }
    }
  }
};

}  // namespace

std::vector<ReadBeforeSet::Finding> ReadBeforeSet::findings() const {
  // Outer loops first, so a loop opens before the loops inside it.
  std::vector<const SourceSpan*> loops;
  for (const SourceSpan& loop : loops_) loops.push_back(&loop);
  std::sort(loops.begin(), loops.end(), [](const SourceSpan* a, const SourceSpan* b) {
    return a->offset != b->offset ? a->offset < b->offset : a->end_offset > b->end_offset;
  });

  Node root;
  std::vector<Node*> open{&root};
  for (const Event& event : events_) {
    while (open.size() > 1 && !inside(*open.back()->loop, event.where)) open.pop_back();
    for (const SourceSpan* loop : loops) {
      if (!inside(*loop, event.where)) continue;
      bool is_open = false;
      for (const Node* node : open) is_open = is_open || node->loop == loop;
      if (is_open) continue;
      Node* parent = open.back();
      parent->children.push_back(std::make_unique<Node>());
      Node* child = parent->children.back().get();
      child->loop = loop;
      parent->items.push_back(child);
      parent->is_node.push_back(true);
      open.push_back(child);
    }
    open.back()->items.push_back(&event);
    open.back()->is_node.push_back(false);
  }

  std::vector<Finding> found;
  Walk<Event> walk{found, {}};
  State state;
  walk.run(root, state);
  return found;
}
