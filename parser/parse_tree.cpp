// Writing the tree: depth first with an explicit stack, so a tree as deep as
// the parse stack allows costs no recursion.
#include "parser/parse_tree.h"

#include <utility>
#include <vector>

#include "diagnostics/escape.h"
#include "parser/grammar.h"
#include "parser/syntax_tree.h"

namespace {

// A node of the drawing: one of the tree's, or (index -1) the root
// "incomplete" or the label of the token the parse stopped at.
struct Drawn {
  int32_t index;
  std::string label;
};

std::string stop_label(const syntax::SyntaxTree& tree) {
  if (tree.stop_text().empty()) return "parse error at the end of input";
  return "parse error at '" + tree.stop_text() + "'";
}

std::string node_line(int number, const std::string& label, const char* style) {
  return "  n" + std::to_string(number) + " [label=\"" + escaped(label, kDotSpelling) + "\"" +
         style + "];\n";
}

}  // namespace

std::string tree_dot(const syntax::SyntaxTree& tree) {
  std::string out = "digraph parse_tree {\n  ordering=out;\n  node [fontname=\"Helvetica\"];\n";
  // Each pending entry: a node of the tree (or -1 for the drawing's own
  // nodes, whose children are `extra`) and its parent's number.
  struct Pending {
    int32_t index;
    int parent;
    int extra;  // 0 a tree node, 1 the root "incomplete", 2 the stop label
  };
  std::vector<Pending> pending;
  const auto roots = tree.roots();
  if (tree.result() == kParseAccepted && roots.size() == 1)
    pending.push_back({roots[0], -1, 0});
  else
    pending.push_back({-1, -1, 1});
  int number = 0;
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    if (p.extra == 1) {
      out += node_line(number, "incomplete",
                       roots.empty() && tree.result() != kParseError ? ", style=dashed" : "");
      if (tree.result() == kParseError) pending.push_back({-1, number, 2});
      for (auto root = roots.rbegin(); root != roots.rend(); ++root)
        pending.push_back({*root, number, 0});
    } else if (p.extra == 2) {
      out += node_line(number, stop_label(tree), ", style=dashed");
    } else {
      const syntax::Node& n = tree.node(p.index);
      const bool token = n.rule == 0;
      // Tokens are boxes; a symbol of an empty rule is dashed.
      const char* style = token ? ", shape=box" : n.child_count == 0 ? ", style=dashed" : "";
      out += node_line(number, token ? n.text : grammar::packed_symbol_name(n.symbol), style);
      const auto children = tree.children(n);
      for (auto child = children.rbegin(); child != children.rend(); ++child)
        pending.push_back({*child, number, 0});
    }
    if (p.parent >= 0)
      out += "  n" + std::to_string(p.parent) + " -> n" + std::to_string(number) + ";\n";
    ++number;
  }
  out += "}\n";
  return out;
}
