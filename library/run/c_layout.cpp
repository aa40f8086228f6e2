// The layout follows the actions rule by rule: the text each action joins,
// in the order it joins it; the repair comments, and the line breaks they
// end with, are those the actions recorded on the nodes.
#include "library/run/c_layout.h"

#include <string_view>
#include <utility>

namespace vostrel_run {

namespace {

using syntax::Node;
using syntax::Repair;
using syntax::SyntaxTree;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Walks one statement's tree depth first and appends its pieces to a vector the caller owns. Piece
// text is a view of a node's text, a node's comment or a literal, never a copy, so the pieces are
// good only as long as the characters those views point at.
class Layout {
 public:
  Layout(const SyntaxTree& tree, std::vector<Piece>& out) : tree_(tree), out_(out) {}

  void node(const Node& n);

 private:
  void put(PieceKind kind, std::string_view text = {}) { out_.push_back({kind, text}); }
  void token(const Node& leaf, PieceKind kind, bool placed) {
    Piece piece{kind, leaf.text};
    piece.value = leaf.number;
    // The index is the leaf's distance from node 0, which needs the nodes to lie in one contiguous
    // array and `leaf` to be a reference into the tree; a copy of the node would give a
    // meaningless number.
    piece.node = static_cast<int32_t>(&leaf - &tree_.node(0));
    piece.placed = placed;
    out_.push_back(piece);
  }
  // An operator as C writes it.
  void operation(const Node& op) {
    // Pushed through token() for the node index and the placed mark; the source spelling it stores
    // is then replaced by the C one.
    token(op, PieceKind::punct, true);
    const std::optional<Operator> known = grammar::operator_of(op.symbol);
    out_.back().text = known ? trimmed(c_text(*known)) : std::string_view{};
  }
  // The repair comment the node's action wrote, if any, and the line break
  // it ends with.
  void repair_comment(const Node& n) {
    if (n.comment.empty()) return;
    put(PieceKind::comment, n.comment);
    // The break gets a piece of its own because lines are counted by newline pieces alone; the
    // '\n' inside the comment's text is not looked at.
    if (n.comment.back() == '\n') put(PieceKind::newline);
  }
  void isolated(const Node& expression);
  const Node& child(const Node& n, int k) const { return tree_.child(n, k); }

  const SyntaxTree& tree_;
  std::vector<Piece>& out_;
};

void Layout::node(const Node& n) {
  if (n.rule == syntax::kErrorRule) return;  // a reading's, never a translation's
  if (n.rule == 0)
    return token(n, n.symbol == grammar::num ? PieceKind::number : PieceKind::name, false);
  // Rule 0 is a leaf, handled above, so rules count from 1 and rule 1 is kRules[0].
  switch (grammar::kRules[n.rule - 1].action) {
    case Action::copy_text:  // stmt, expr -> call
      return node(child(n, 0));
    case Action::assignment:
      repair_comment(n);
      token(child(n, 0), PieceKind::name, true);
      put(PieceKind::punct, "=");
      return node(child(n, 2));
    case Action::doubled_assignment:
      repair_comment(n);
      token(child(n, 0), PieceKind::name, true);
      put(PieceKind::punct, "=");
      // The second '=' is a child too, so the value is child 3 here, not child 2, and a single "="
      // is put.
      return node(child(n, 3));
    case Action::isolated_expression:
      repair_comment(n);
      return isolated(child(n, 0));
    case Action::arithmetic:
      node(child(n, 0));
      operation(child(n, 1));
      return node(child(n, 2));
    case Action::parenthesize:
      put(PieceKind::punct, "(");
      node(child(n, 1));
      return put(PieceKind::punct, ")");
    case Action::identifier:
      repair_comment(n);
      return token(child(n, 0), PieceKind::name, true);
    case Action::number:
      return token(child(n, 0), PieceKind::number, false);
    case Action::call:
      // The call's name and arguments are not visited: a lone number piece with the default value
      // 0 and no node stands for them. Here the repair comment comes after the token it explains,
      // not before.
      if (n.repair == Repair::call_made_zero) {
        out_.push_back({PieceKind::number, {}});  // 0
        return repair_comment(n);
      }
      token(child(n, 0), PieceKind::name, true);
      put(PieceKind::punct, "(");
      node(child(n, 2));
      return put(PieceKind::punct, ")");
    case Action::argument_part:
      return node(child(n, 0));
    case Action::number_argument:
    case Action::identifier_argument:
      repair_comment(n);
      if (child(n, 0).symbol == grammar::num)
        token(child(n, 0), PieceKind::number, false);
      else
        token(child(n, 0), PieceKind::name, true);
      // With fewer than three children this is the last argument. Otherwise child 2 is the rest of
      // the list, so "a, 1, b" comes out through nested calls as a , 1 , b.
      if (n.child_count < 3) return;
      put(PieceKind::punct, ",");
      return node(child(n, 2));
    case Action::while_statement:
      put(PieceKind::name, "while");
      put(PieceKind::punct, "(");
      node(child(n, 2));
      node(child(n, 3));
      node(child(n, 4));
      put(PieceKind::punct, ")");
      put(PieceKind::newline);
      put(PieceKind::punct, "{");
      put(PieceKind::newline);
      node(child(n, 8));
      put(PieceKind::punct, "}");
      return put(PieceKind::newline);
    case Action::greater_or_equal:
    case Action::less_or_equal:
    case Action::not_equal:
    case Action::greater:
    case Action::less:
    case Action::equal: {
      const std::optional<Relation> relation = syntax::relation_of(child(n, 0).symbol);
      return put(PieceKind::punct, relation ? trimmed(c_text(*relation)) : "");
    }
    case Action::loop_statement:
      node(child(n, 0));
      put(PieceKind::punct, ";");
      put(PieceKind::newline);
      // The third child, when there is one, is the rest of the loop's statements. Each statement
      // ends with its own break, so the "}" put by the loop starts a line.
      if (n.child_count == 3) node(child(n, 2));
      return;
    case Action::none:
    case Action::set_main:
    case Action::end_function:
    case Action::begin_function:
    case Action::set_output:
    case Action::clear_params:
    case Action::add_parameter:
    case Action::add_variable:
    case Action::add_statement:
    case Action::no_arguments:
      return;
  }
}

// "/*" expression "*/": hidden up to the first repair comment inside it,
// where C's comment ends; then what follows is code, and so is the "*/".
void Layout::isolated(const Node& expression) {
  // Remembered so that only the pieces this expression adds are marked, not those already in
  // `out`.
  const size_t start = out_.size();
  node(expression);
  bool hidden = true;
  for (size_t k = start; k < out_.size(); ++k) {
    out_[k].placed = false;
    out_[k].hidden = hidden;
    // Changed after the mark is set, so the repair comment is itself still hidden and only what
    // follows it is visible. For a + b with a comment before b, the pieces a, + and the comment
    // are hidden, while b, "*" and "/" are not.
    if (out_[k].kind == PieceKind::comment) hidden = false;
  }
  if (hidden) return;
  put(PieceKind::punct, "*");
  put(PieceKind::punct, "/");
}

// An operator's C text, from the operator rows, without its blanks.
bool is_operator_text(std::string_view text) {
  for (Operator op : kOperators)
    if (trimmed(c_text(op)) == text) return true;
  return false;
}

// Judged by kind and text, not by the placed mark, so a visible piece of an isolated expression
// can pass too. "while" is left out because the layout writes it itself, with no node to take a
// line from.
bool looks_placeable(const Piece& piece) {
  if (piece.kind == PieceKind::name) return piece.text != "while";
  return piece.kind == PieceKind::punct && is_operator_text(piece.text);
}

}  // namespace

void statement_pieces(const SyntaxTree& tree, const Node& statement, std::vector<Piece>& out) {
  Layout(tree, out).node(statement);
}

std::vector<int32_t> statement_text_lines(const SyntaxTree& tree, const Node& statement) {
  std::vector<Piece> pieces;
  statement_pieces(tree, statement, pieces);
  std::vector<int32_t> placed;
  for (const Piece& piece : pieces)
    if (piece.placed) placed.push_back(tree.node(piece.node).span.line);
  std::vector<int32_t> lines;
  size_t line = 0, next = 0;
  for (const Piece& piece : pieces) {
    if (piece.kind == PieceKind::newline) ++line;
    if (piece.hidden || !looks_placeable(piece) || next >= placed.size()) continue;
    if (line >= lines.size()) lines.resize(line + 1, 0);
    // Taken even when the line already has its number, or later tokens would be paired with the
    // wrong places; the first token on a text line decides its number.
    const int32_t source_line = placed[next++];
    if (lines[line] == 0) lines[line] = source_line;
  }
  return lines;
}

LineMap line_map(const SyntaxTree& tree, std::string file_name) {
  LineMap map;
  map.file_name = std::move(file_name);
  map.header = tree.header() >= 0 ? tree.node(tree.header()).span.line : kStartOfSource.line;
  for (const syntax::FunctionNodes& function : tree.functions()) {
    // Each function adds one entry to functions, outputs and statements alike, so one index serves
    // all three. A missing head gives 0, no directive, while a missing output clause falls back to
    // the start of the source.
    map.functions.push_back(function.head >= 0 ? tree.node(function.head).span.line : 0);
    map.outputs.push_back(function.output >= 0 ? tree.node(function.output).span.line
                                               : kStartOfSource.line);
    auto& statements = map.statements.emplace_back();
    for (int32_t statement : function.statements)
      statements.push_back(statement_text_lines(tree, tree.node(statement)));
  }
  return map;
}

}  // namespace vostrel_run
