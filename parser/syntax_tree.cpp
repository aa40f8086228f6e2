// Building the syntax tree: a shift puts the token read last on a stack of
// subtrees as a leaf, and a reduction takes its right side's subtrees off the
// stack and puts back one node with them as children. After the rule's action
// the builder reads what the action changed (the function table's counts,
// the reporter's count of repair comments) and notes it on the node and its
// names; it never reads the C text.
#include "parser/syntax_tree.h"

#include <cstring>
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
  tree_.nodes_.push_back(lookahead_);
}

void SyntaxTreeBuilder::reduce(int rule) {
  const FunctionTable& table = t_.functions;
  const FunctionRecord& current = table.records[table.current_function];
  commented_before_ = t_.reporter.commented;
  params_before_ = current.param_count;
  vars_before_ = current.var_count;
  statements_before_ = current.stmt_count;
  functions_before_ = table.function_count;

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

void SyntaxTreeBuilder::declare(Node& name, int function, NameKind) {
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
  for (int k = 0; k < n; ++k)
    if (row.rhs[k] == grammar::num)
      tree_.nodes_[static_cast<size_t>(tree_.children_[made.first_child + k])].number =
          top[k + 1 - n].num;
  annotate(row.action, made, top, n);
}

void SyntaxTreeBuilder::annotate(Action action, Node& made, const SemanticValue* top, int n) {
  const int r = t_.functions.current_function;
  const FunctionRecord& current = t_.functions.records[r];
  const bool repaired = t_.reporter.commented > commented_before_;
  auto child = [&](int k) -> Node& {
    return tree_.nodes_[static_cast<size_t>(tree_.children_[made.first_child + k])];
  };
  // An identifier of an expression, an argument or an assignment: declared
  // here when the action declared it.
  auto used = [&](Node& name, NameRole role) {
    name.role = role;
    if (current.var_count > vars_before_) declare(name, r, NameKind::variable);
    resolve(name, r);
    if (repaired) made.repair = Repair::declared_variable;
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
      return;
    case Action::set_main:
      tree_.header_ = stack_[stack_.size() - 3];
      return;
    case Action::begin_function: {
      Node& name = leaf_below(1);
      name.role = NameRole::function;
      name.kind = NameKind::function;
      name.function = r;
      if (t_.functions.function_count > functions_before_) {
        record(r).head = stack_[stack_.size() - 2];
        name.declaration = name.span;
        name.callee = r;
        return;
      }
      made.repair = Repair::function_merged;
      for (int f = 0; f < t_.functions.function_count; ++f)
        if (std::strcmp(t_.functions.records[f].name, name.text.c_str()) == 0) name.callee = f;
      if (name.callee >= 0 && record(name.callee).head >= 0)
        name.declaration = tree_.node(tree_.functions_[name.callee].head).span;
      return;
    }
    case Action::set_output: {
      Node& name = leaf_below(2);
      name.role = NameRole::output;
      resolve(name, r);
      if (repaired) made.repair = Repair::output_made_zero;
      record(r).output = stack_[stack_.size() - 3];
      return;
    }
    case Action::add_parameter:
    case Action::add_variable: {
      const bool parameter = action == Action::add_parameter;
      Node& name = child(0);
      name.role = parameter ? NameRole::parameter : NameRole::variable;
      const bool added =
          parameter ? current.param_count > params_before_ : current.var_count > vars_before_;
      if (added)
        declare(name, r, parameter ? NameKind::parameter : NameKind::variable);
      else
        made.repair = Repair::dropped;
      resolve(name, r);
      return;
    }
    case Action::add_statement:
      if (current.stmt_count > statements_before_)
        record(r).statements.push_back(tree_.children_[made.first_child]);
      else
        made.repair = Repair::dropped;
      return;
    case Action::assignment:
      return used(child(0), NameRole::assigned);
    case Action::identifier:
    case Action::identifier_argument:
      return used(child(0), NameRole::read);
    case Action::isolated_expression:
      made.repair = Repair::commented_out;
      return;
    case Action::doubled_assignment:
      made.repair = Repair::doubled_assignment;
      child(0).role = NameRole::assigned;
      resolve(child(0), r);
      return;
    case Action::call: {
      Node& name = child(0);
      name.role = NameRole::called;
      name.function = r;
      if (repaired) {
        made.repair = Repair::call_made_zero;
        return;
      }
      const int arguments = top[2 + 1 - n].text->count;
      name.kind = NameKind::function;
      name.callee = t_.functions.find_function(name.text.c_str(), arguments);
      if (name.callee >= 0 && record(name.callee).head >= 0)
        name.declaration = tree_.node(tree_.functions_[name.callee].head).span;
      return;
    }
  }
}

void SyntaxTreeBuilder::end(int result) {
  tree_.result_ = result;
  tree_.roots_ = stack_;
  if (result == kParseError) tree_.stop_text_ = lookahead_.text;
}

}  // namespace syntax
