// The parse tree of one source, rebuilt from the parse's own steps: a shift
// puts the token read last on a stack of subtrees as a leaf, and a reduction
// takes its right side's subtrees off the stack and puts back one node of
// the rule's left side with them as children. So the tree is exactly the
// derivation the parse made, whatever the rule actions did with it.
#pragma once

#include <string>
#include <vector>

#include "parser/engine.h"

struct Scanner;

class ParseTreeBuilder final : public ParseObserver {
 public:
  // The leaves are the scanner's text of each token.
  explicit ParseTreeBuilder(const Scanner& scanner) : scanner_(scanner) {}

  void token(int code, int terminal, const SourceSpan& where) override;
  void shift(int state) override;
  void reduce(int rule) override;
  void grow(int) override {}
  void end(int result) override;

  // The tree as a Graphviz digraph. Nodes are numbered in depth-first order
  // from the root, children left to right, so the token leaves come in the
  // order of the source. A parse that stopped early, or has not ended,
  // shows what was built under a root named "incomplete"; after a syntax
  // error its last child names the token the parse stopped at.
  std::string dot() const;

 private:
  struct Node {
    std::string label;
    bool is_token;
    std::vector<int> children;
  };

  int add_node(std::string label, bool is_token);
  std::string stop_label() const;
  std::vector<Node> rooted_nodes() const;

  const Scanner& scanner_;
  std::vector<Node> nodes_;
  std::vector<int> stack_;  // the subtrees on the parse stack, bottom first
  std::string lookahead_;   // the spelling of the token read last
  int lookahead_terminal_ = -1;
  int result_ = -1;  // a kParse code once the parse has ended
};
