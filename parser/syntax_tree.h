// The syntax tree of one translation: every token the parse shifted and every
// rule it reduced, exactly as the parse made them, with what the rule actions
// made of them. The C text still comes from the actions; the tree stands
// beside it and tells a reader of the program (--run, the #line directives,
// the --graph=tree drawing) what each part is and what the C program does
// with it, without reading the C text again.
//
// How to walk it. Nodes live in one vector and are numbered in the order the
// parse made them, so a node's children always come before it. A token is a
// leaf (`rule` 0, `symbol` its terminal, `text` its spelling); a rule's node
// has `symbol` its left side, `rule` its number (as grammar::kRules[rule - 1]
// gives it) and its right side as children, left to right:
//
//   const syntax::Node& n = tree.node(i);
//   for (int32_t child : tree.children(n)) ...
//
// The roots are what the parse stack held at its end: after an accepted
// parse one node, `program`; after a parse error the subtrees built so far.
//
// A reading that recovers from syntax errors (the language server's) goes
// on to the end of the source, and each place the grammar failed is an
// error node (`rule` kErrorRule): a missing ';', ')' or 'end' that the
// parse put in, a leaf of no text and an empty span; or a `stmt` or a
// `function_def` that the grammar did not make, whose children are the
// subtrees the parse gave up and then the tokens it skipped. What the actions made of the names
// inside it before the error stands; a skipped token has no role.
// Action points (set_main, begin_function, set_output, end_function) are
// empty rules and so childless nodes; their repairs are theirs.
//
// What a name tells. An identifier leaf has a `role` (where it stands: a
// function's head, a parameter or variable list, an expression, the target of
// an assignment, a call, the output clause), `kind` (what it names as the
// actions resolved it, searching parameters first), `function` (the function
// record it belongs to) and `declaration` (where what it names was declared:
// the parameter or variable in its list, the first use that declared it by a
// repair, or the function's name in its head). A name that names nothing has
// kind `none` and the start of the source as its declaration. A call's name
// has `callee`, the record it calls.
//
// What a repair tells. A rule's node carries the repair its action made, if
// any, and the comment that says so in the C text, as the action recorded
// them; those are what make the C program differ from the source as
// written.
//
// `functions()` gives, per function record of the table, the nodes the C
// program's function is made of: a definition whose name was taken merges
// into the earlier record, and a full list drops items, so a record is not
// always one definition.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diagnostics/position.h"
#include "parser/engine.h"
#include "parser/grammar.h"
#include "translate/operators.h"

struct Translation;

namespace syntax {

// The relation each relop rule's token stands for ('=' is C's '=='); the
// build checks that every relop rule has one.
struct RelationRow {
  grammar::Symbol terminal;
  Relation relation;
};
inline constexpr RelationRow kRelationRows[] = {
    {grammar::ge_op, Relation::greater_or_equal},
    {grammar::le_op, Relation::less_or_equal},
    {grammar::ne_op, Relation::not_equal},
    {grammar::gt_op, Relation::greater},
    {grammar::lt_op, Relation::less},
    {grammar::assign, Relation::equal},
};

constexpr std::optional<Relation> relation_of(int terminal) {
  for (const RelationRow& row : kRelationRows)
    if (row.terminal == terminal) return row.relation;
  return std::nullopt;
}

constexpr bool every_relop_has_its_relation() {
  for (const grammar::RuleRow& rule : grammar::kRules)
    if (rule.lhs == grammar::relop && (grammar::rhs_length(rule) != 1 || !relation_of(rule.rhs[0])))
      return false;
  return true;
}
static_assert(every_relop_has_its_relation(), "a relop rule whose token has no Relation row");

enum class NameRole : uint8_t {
  none,       // no name, or one the translation reads no further (the header's)
  function,   // the name in a function's head
  parameter,  // an item of the parameter list
  variable,   // an item of the variable list
  read,       // in an expression or an argument list
  assigned,   // the target of an assignment
  called,     // the name of a call
  output,     // the name of the output clause
};

enum class NameKind : uint8_t { none, parameter, variable, function };

// The repair a rule's action made, on that rule's node, as the action
// recorded it.
using ::Repair;

inline constexpr int16_t kErrorRule = -1;

struct Node {
  grammar::Symbol symbol;
  int16_t rule = 0;  // 0 for a token, kErrorRule for an error
  Repair repair = Repair::none;
  NameRole role = NameRole::none;
  NameKind kind = NameKind::none;
  int32_t function = 0;  // the function record current when it was made or resolved
  SourceSpan span;  // first token to last; an empty rule's is empty, after the symbol before it
  int32_t first_child = 0;
  int32_t child_count = 0;
  int32_t number = 0;   // a num token's value, as the C text writes it (%d)
  int32_t callee = -1;  // a called name's function record
  SourceSpan declaration = kStartOfSource;
  std::string_view comment;  // the repair comment the action wrote, its line break included
  std::string text;          // a token's spelling, empty for end of input
};

// The parts of one function record that the C program runs.
struct FunctionNodes {
  int32_t head = -1;                // the name in the head that declared it
  std::vector<int32_t> statements;  // stmt nodes, by index as the record stores them
  int32_t output = -1;              // the output clause's name, the last one set
};

class SyntaxTree {
 public:
  const Node& node(int32_t index) const { return nodes_[static_cast<size_t>(index)]; }
  std::span<const int32_t> children(const Node& n) const {
    return {children_.data() + n.first_child, static_cast<size_t>(n.child_count)};
  }
  // Child k of a rule's node, as the row numbers its right side from 0.
  const Node& child(const Node& n, int k) const { return node(children(n)[k]); }
  int32_t size() const { return static_cast<int32_t>(nodes_.size()); }
  std::span<const int32_t> roots() const { return roots_; }

  int result() const { return result_; }  // the parse's kParse code, -1 before it ends
  // Whether the tree covers the whole source: the parse was accepted, or
  // recovered from its errors up to the end.
  bool whole() const { return roots_.size() == 1 && node(roots_[0]).symbol == grammar::program; }
  // The spelling of the token the parse stopped at, empty at end of input.
  const std::string& stop_text() const { return stop_text_; }
  SourceSpan last_token() const { return last_token_; }
  int32_t header() const { return header_; }  // the main function's name in the header, or -1
  // The error nodes, in the order the parse made them; none in a translation.
  std::span<const int32_t> errors() const { return errors_; }
  const std::vector<FunctionNodes>& functions() const { return functions_; }

 private:
  friend class SyntaxTreeBuilder;
  std::vector<Node> nodes_;
  std::vector<int32_t> children_;
  std::vector<int32_t> roots_;  // the parse stack, bottom first
  std::vector<FunctionNodes> functions_;
  std::vector<int32_t> errors_;
  std::string stop_text_;
  SourceSpan last_token_ = kStartOfSource;
  int32_t header_ = -1;
  int result_ = -1;
};

// The parse observer that builds a translation's tree from the parse's own
// steps, with what each action recorded it made.
class SyntaxTreeBuilder final : public ParseObserver {
 public:
  explicit SyntaxTreeBuilder(Translation& t) : t_(t) {}

  void token(int code, int terminal, const SourceSpan& where) override;
  void shift(int state) override;
  void reduce(int rule) override;
  void reduced(int rule, const SemanticValue* top, const SourceSpan* spans,
               const SemanticValue& result) override;
  void grow(int) override {}
  void inserted(int terminal, const SourceSpan& where) override;
  void skipped() override;
  void recovered(int symbol, int popped) override;
  void end(int result) override;

  const SyntaxTree& tree() const { return tree_; }
  // The tree, handed over once the parse has ended.
  SyntaxTree take() { return std::move(tree_); }

 private:
  Node& leaf_below(int depth);  // the node `depth` entries under the stack's top
  FunctionNodes& record(int function);
  void resolve(Node& name, int function);
  void declare(const Node& name, int function);
  void annotate(Action action, Node& made);

  Translation& t_;
  SyntaxTree tree_;
  std::vector<int32_t> stack_;  // the subtrees on the parse stack
  Node lookahead_{};
  std::vector<int32_t> skipped_;  // the leaves of the tokens a recovery skipped
  std::optional<Node> held_;      // the token read, while a token put in before it is shifted
  // Per record, where each of its names was declared.
  std::vector<std::unordered_map<std::string, SourceSpan>> declared_;
};

}  // namespace syntax
