// The parse tree drawn for --graph=tree: the syntax tree of the translation
// (parser/syntax_tree.h), which is exactly the derivation the parse made,
// whatever the rule actions did with it.
#pragma once

#include <string>

namespace syntax {
class SyntaxTree;
}

// The tree as a Graphviz digraph. Nodes are numbered in depth-first order
// from the root, children left to right, so the token leaves come in the
// order of the source. A parse that stopped early, or has not ended, shows
// what was built under a root named "incomplete"; after a syntax error its
// last child names the token the parse stopped at.
std::string tree_dot(const syntax::SyntaxTree& tree);
