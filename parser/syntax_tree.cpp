// Building the syntax tree: a shift puts the token read last on a stack of
// subtrees as a leaf, and a reduction takes its right side's subtrees off the
// stack and puts back one node with them as children. After the rule's action
// the builder copies what the action recorded it made (its repair, the name
// it declared, the function a call calls) onto the node and its names, and
// resolves the names as the table then stands; it never reads the C text.
#include "parser/syntax_tree.h"

#include <utility>

#include "translate/function_table.h"
#include "translate/text_pool.h"
#include "translate/translation.h"

namespace syntax {

void SyntaxTreeBuilder::token(int, int terminal, const SourceSpan& where) {
  tree_.last_token_ = where;
  lookahead_ = Node{};
  lookahead_.symbol = static_cast<grammar::Symbol>(terminal);
  lookahead_.span = where;
  if (where.end_offset > where.offset)
    lookahead_.text.assign(t_.scanner.text, static_cast<size_t>(t_.scanner.leng));
}

// End of input is shifted before the parse accepts, but it is no part of
// the source, so it stays out of the tree.
void SyntaxTreeBuilder::shift(int) {
  if (lookahead_.symbol == grammar::end_of_input) return;
  lookahead_.function = t_.functions.current_function;
  stack_.push_back(tree_.size());
  if (lookahead_.rule == kErrorRule) tree_.errors_.push_back(tree_.size());
  tree_.nodes_.push_back(lookahead_);
  if (held_) lookahead_ = *std::exchange(held_, std::nullopt);
}

void SyntaxTreeBuilder::inserted(int terminal, const SourceSpan& where) {
  held_ = lookahead_;
  lookahead_ = Node{};
  lookahead_.symbol = static_cast<grammar::Symbol>(terminal);
  lookahead_.rule = kErrorRule;
  lookahead_.span = where;
}

void SyntaxTreeBuilder::reduce(int rule) {
  const FunctionTable& table = t_.functions;
  const int length = grammar::kRuleShape.length[rule];
  Node made{};
  made.symbol = grammar::kRuleShape.lhs[rule];
  made.rule = static_cast<int16_t>(rule);
  made.function = table.current_function;
  made.first_child = static_cast<int32_t>(tree_.children_.size());
  made.child_count = length;
  tree_.children_.insert(tree_.children_.end(), stack_.end() - length, stack_.end());
  stack_.resize(stack_.size() - static_cast<size_t>(length));
  stack_.push_back(tree_.size());
  tree_.nodes_.push_back(std::move(made));
}

Node& SyntaxTreeBuilder::leaf_below(int depth) {
  return tree_.nodes_[static_cast<size_t>(stack_[stack_.size() - 1 - static_cast<size_t>(depth)])];
}

FunctionNodes& SyntaxTreeBuilder::record(int function) {
  const auto size = static_cast<size_t>(function) + 1;
  if (tree_.functions_.size() < size) tree_.functions_.resize(size);
  if (declared_.size() < size) declared_.resize(size);
  return tree_.functions_[static_cast<size_t>(function)];
}

void SyntaxTreeBuilder::declare(const Node& name, int function) {
  record(function);
  declared_[static_cast<size_t>(function)].emplace(name.text, name.span);
}

// What the name names now that the action ran: parameters are searched
// first, as the actions search them.
void SyntaxTreeBuilder::resolve(Node& name, int function) {
  record(function);
  name.function = function;
  switch (t_.functions.lookup_name(function, name.text.c_str())) {
    case ::NameKind::parameter:
      name.kind = NameKind::parameter;
      break;
    case ::NameKind::variable:
      name.kind = NameKind::variable;
      break;
    case ::NameKind::none:
      name.kind = NameKind::none;
      return;
  }
  const auto& names = declared_[static_cast<size_t>(function)];
  auto found = names.find(name.text);
  if (found != names.end()) name.declaration = found->second;
}

void SyntaxTreeBuilder::reduced(int rule, const SemanticValue* top, const SourceSpan* spans,
                                const SemanticValue&) {
  Node& made = tree_.nodes_[static_cast<size_t>(stack_.back())];
  const int n = made.child_count;
  made.span = n == 0 ? end_of(spans[0]) : join(spans[1 - n], spans[0]);
  const grammar::RuleRow& row = grammar::kRules[rule - 1];
  if (row.action != Action::none) {
    made.repair = t_.made.repair;
    made.comment = t_.made.comment;
  }
  for (int k = 0; k < n; ++k)
    if (row.rhs[k] == grammar::num)
      tree_.nodes_[static_cast<size_t>(tree_.children_[made.first_child + k])].number =
          top[k + 1 - n].num;
  annotate(row.action, made);
}

void SyntaxTreeBuilder::annotate(Action action, Node& made) {
  const int r = t_.functions.current_function;
  const ActionRecord& did = t_.made;
  auto child = [&](int k) -> Node& {
    return tree_.nodes_[static_cast<size_t>(tree_.children_[made.first_child + k])];
  };
  // An identifier of an expression, an argument or an assignment: declared
  // here when the action declared it.
  auto used = [&](Node& name, NameRole role) {
    name.role = role;
    if (did.declared) declare(name, r);
    resolve(name, r);
  };
  switch (action) {
    case Action::none:
    case Action::end_function:
    case Action::clear_params:
    case Action::copy_text:
    case Action::arithmetic:
    case Action::parenthesize:
    case Action::number:
    case Action::argument_part:
    case Action::no_arguments:
    case Action::number_argument:
    case Action::while_statement:
    case Action::greater_or_equal:
    case Action::less_or_equal:
    case Action::not_equal:
    case Action::greater:
    case Action::less:
    case Action::equal:
    case Action::loop_statement:
    case Action::isolated_expression:  // its repair is the node's
      return;
    case Action::set_main:
      tree_.header_ = stack_[stack_.size() - 3];
      return;
    case Action::begin_function: {
      Node& name = leaf_below(1);
      name.role = NameRole::function;
      name.kind = NameKind::function;
      name.function = r;
      name.callee = did.callee;
      if (did.declared) {
        record(r).head = stack_[stack_.size() - 2];
        name.declaration = name.span;
        return;
      }
      if (name.callee >= 0 && record(name.callee).head >= 0)
        name.declaration = tree_.node(tree_.functions_[name.callee].head).span;
      return;
    }
    case Action::set_output: {
      Node& name = leaf_below(2);
      name.role = NameRole::output;
      resolve(name, r);
      record(r).output = stack_[stack_.size() - 3];
      return;
    }
    case Action::add_parameter:
    case Action::add_variable: {
      const bool parameter = action == Action::add_parameter;
      Node& name = child(0);
      name.role = parameter ? NameRole::parameter : NameRole::variable;
      if (did.declared) declare(name, r);
      resolve(name, r);
      return;
    }
    case Action::add_statement:
      if (did.repair == Repair::none)
        record(r).statements.push_back(tree_.children_[made.first_child]);
      return;
    case Action::assignment:
      return used(child(0), NameRole::assigned);
    case Action::identifier:
    case Action::identifier_argument:
      return used(child(0), NameRole::read);
    case Action::doubled_assignment:
      child(0).role = NameRole::assigned;
      resolve(child(0), r);
      return;
    case Action::call: {
      Node& name = child(0);
      name.role = NameRole::called;
      name.function = r;
      if (did.repair == Repair::call_made_zero) return;
      name.kind = NameKind::function;
      name.callee = did.callee;
      if (name.callee >= 0 && record(name.callee).head >= 0)
        name.declaration = tree_.node(tree_.functions_[name.callee].head).span;
      return;
    }
  }
}

void SyntaxTreeBuilder::skipped() {
  skipped_.push_back(tree_.size());
  tree_.nodes_.push_back(lookahead_);
}

// The error node takes the popped subtrees, then the skipped tokens; it
// spans them, or stands empty where the parse went on.
void SyntaxTreeBuilder::recovered(int symbol, int popped) {
  Node made{};
  made.symbol = static_cast<grammar::Symbol>(symbol);
  made.rule = kErrorRule;
  made.function = t_.functions.current_function;
  made.first_child = static_cast<int32_t>(tree_.children_.size());
  made.child_count = popped + static_cast<int32_t>(skipped_.size());
  tree_.children_.insert(tree_.children_.end(), stack_.end() - popped, stack_.end());
  tree_.children_.insert(tree_.children_.end(), skipped_.begin(), skipped_.end());
  stack_.resize(stack_.size() - static_cast<size_t>(popped));
  if (made.child_count > 0) {
    const auto parts = std::span<const int32_t>(tree_.children_).last(made.child_count);
    made.span = join(tree_.node(parts.front()).span, tree_.node(parts.back()).span);
  } else {
    const SourceSpan& at = tree_.last_token_;
    made.span = {at.offset, at.offset, at.line, at.column, at.line, at.column};
  }
  skipped_.clear();
  stack_.push_back(tree_.size());
  tree_.errors_.push_back(tree_.size());
  tree_.nodes_.push_back(std::move(made));
}

void SyntaxTreeBuilder::end(int result) {
  tree_.result_ = result;
  tree_.roots_ = stack_;
  if (result == kParseError) tree_.stop_text_ = lookahead_.text;
}

}  // namespace syntax
