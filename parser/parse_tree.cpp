// Building the parse tree: nodes live in one vector and refer to their
// children by index, so a tree as deep as the parse stack allows costs no
// recursion, neither to build nor to write.
#include "parser/parse_tree.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "diagnostics/escape.h"
#include "parser/grammar.h"
#include "scanner/scanner.h"

int ParseTreeBuilder::add_node(std::string label, bool is_token) {
  nodes_.push_back({std::move(label), is_token, {}});
  return static_cast<int>(nodes_.size()) - 1;
}

void ParseTreeBuilder::token(int, int terminal, const SourceSpan& where) {
  lookahead_terminal_ = terminal;
  lookahead_.clear();
  if (where.end_offset > where.offset)
    lookahead_.assign(scanner_.text, static_cast<size_t>(scanner_.leng));
}

// End of input is shifted before the parse accepts, but it is no part of
// the source, so it stays out of the tree.
void ParseTreeBuilder::shift(int) {
  if (lookahead_terminal_ == grammar::end_of_input) return;
  stack_.push_back(add_node(lookahead_, true));
}

void ParseTreeBuilder::reduce(int rule) {
  const int length = grammar::kRuleShape.length[rule];
  const int node = add_node(grammar::packed_symbol_name(grammar::kRuleShape.lhs[rule]), false);
  nodes_[node].children.assign(stack_.end() - length, stack_.end());
  stack_.resize(stack_.size() - length);
  stack_.push_back(node);
}

void ParseTreeBuilder::end(int result) {
  result_ = result;
}

std::string ParseTreeBuilder::stop_label() const {
  if (lookahead_.empty()) return "parse error at the end of input";
  return "parse error at '" + lookahead_ + "'";
}

// The nodes with the root last: the accepted program, or "incomplete".
std::vector<ParseTreeBuilder::Node> ParseTreeBuilder::rooted_nodes() const {
  std::vector<Node> nodes = nodes_;
  if (result_ == kParseAccepted && stack_.size() == 1) {
    nodes.push_back(nodes[stack_[0]]);
    return nodes;
  }
  Node incomplete{"incomplete", false, stack_};
  if (result_ == kParseError) {
    nodes.push_back({stop_label(), false, {}});
    incomplete.children.push_back(static_cast<int>(nodes.size()) - 1);
  }
  nodes.push_back(std::move(incomplete));
  return nodes;
}

std::string ParseTreeBuilder::dot() const {
  const std::vector<Node> nodes = rooted_nodes();
  std::string out = "digraph parse_tree {\n  ordering=out;\n  node [fontname=\"Helvetica\"];\n";
  // Depth first with an explicit stack; `number` is each node's place in
  // that order.
  std::vector<std::pair<int, int>> pending = {{static_cast<int>(nodes.size()) - 1, -1}};
  int number = 0;
  while (!pending.empty()) {
    auto [node, parent] = pending.back();  // parent: the parent's number
    pending.pop_back();
    const Node& n = nodes[node];
    // Tokens are boxes; a symbol of an empty rule is dashed.
    const char* style = n.is_token ? ", shape=box" : n.children.empty() ? ", style=dashed" : "";
    out += "  n" + std::to_string(number) + " [label=\"" + escaped(n.label, kDotSpelling) + "\"" +
           style + "];\n";
    if (parent >= 0)
      out += "  n" + std::to_string(parent) + " -> n" + std::to_string(number) + ";\n";
    for (auto child = n.children.rbegin(); child != n.children.rend(); ++child)
      pending.emplace_back(*child, number);
    ++number;
  }
  out += "}\n";
  return out;
}
