// The events are first arranged into a tree of loops by where they stand:
// everything inside a loop arrives between the loop's first event and the
// loop itself, so one walk with a stack of open loops places each event.
// Then one pass over the tree carries the sets of surely and possibly
// assigned names.
#include "translate/read_before_set.h"

#include <algorithm>
#include <memory>
#include <set>
#include <variant>

// A loop, or the function's own statements: what stands in it, in the order
// fed, each event or loop inside it.
struct ReadBeforeSet::Node {
  const SourceSpan* loop = nullptr;  // null for the function's own statements
  int64_t body_offset = 0;
  std::vector<std::variant<const Event*, const Node*>> items;
  std::vector<std::unique_ptr<Node>> children;  // owns the loops among the items
};

namespace {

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

void ReadBeforeSet::loop(const SourceSpan& whole, const SourceSpan& body) {
  loops_.push_back({whole, body.offset});
}

struct ReadBeforeSet::Walk {
  std::vector<Finding>& findings;
  std::set<std::string> reported;

  static void assigned_inside(const Node& node, std::set<std::string>& names) {
    for (const auto& item : node.items) {
      if (const Node* const* loop = std::get_if<const Node*>(&item)) {
        assigned_inside(**loop, names);
        continue;
      }
      const Event& event = *std::get<const Event*>(item);
      if (!event.is_read) names.insert(event.name);
    }
  }

  // `first_test` holds what was possibly assigned before the loop whose
  // condition this read is in; null elsewhere.
  void check(const Event& event, const State& state, const std::set<std::string>* first_test) {
    if (state.sure.contains(event.name) || reported.contains(event.name)) return;
    reported.insert(event.name);
    const std::set<std::string>& possible = first_test != nullptr ? *first_test : state.possible;
    findings.push_back({event.name, event.where, !possible.contains(event.name)});
  }

  void run(const Node& node, State& state, const std::set<std::string>* before = nullptr) {
    for (const auto& item : node.items) {
      if (const Node* const* loop = std::get_if<const Node*>(&item)) {
        const std::set<std::string> entry = state.possible;
        assigned_inside(**loop, state.possible);
        State pass = state;
        run(**loop, pass, &entry);
        continue;
      }
      const Event& event = *std::get<const Event*>(item);
      if (event.is_read) {
        const bool in_condition = node.loop != nullptr && event.where.offset < node.body_offset;
        check(event, state, in_condition ? before : nullptr);
      } else {
        state.sure.insert(event.name);
        state.possible.insert(event.name);
      }
    }
  }
};

std::vector<ReadBeforeSet::Finding> ReadBeforeSet::findings() const {
  // Outer loops first, so a loop opens before the loops inside it.
  std::vector<const Loop*> loops;
  for (const Loop& loop : loops_) loops.push_back(&loop);
  std::sort(loops.begin(), loops.end(), [](const Loop* a, const Loop* b) {
    return a->whole.offset != b->whole.offset ? a->whole.offset < b->whole.offset
                                              : a->whole.end_offset > b->whole.end_offset;
  });

  Node root;
  std::vector<Node*> open{&root};
  for (const Event& event : events_) {
    while (open.size() > 1 && !inside(*open.back()->loop, event.where)) open.pop_back();
    for (const Loop* loop : loops) {
      if (!inside(loop->whole, event.where)) continue;
      bool is_open = false;
      for (const Node* node : open) is_open = is_open || node->loop == &loop->whole;
      if (is_open) continue;
      Node* parent = open.back();
      parent->children.push_back(std::make_unique<Node>());
      Node* child = parent->children.back().get();
      child->loop = &loop->whole;
      child->body_offset = loop->body_offset;
      parent->items.emplace_back(std::in_place_type<const Node*>, child);
      open.push_back(child);
    }
    open.back()->items.emplace_back(std::in_place_type<const Event*>, &event);
  }

  std::vector<Finding> found;
  Walk walk{found, {}};
  State state;
  walk.run(root, state);
  return found;
}
