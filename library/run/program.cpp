// The compiler from the syntax tree to the compact form. It compiles what
// the C program runs: the function table's declarations, each statement as
// its node and the repairs on it make it (a declared name, `==` read as `=`,
// a call made 0, an output made 0, an isolated expression that is a comment),
// and C's grouping of the arithmetic. It refuses, at the place it is about,
// what a C compiler would reject: a name declared twice, a C keyword, a name
// nothing declares, a call that does not fit its function, code left over by
// a comment that ended early.
#include "library/run/program.h"

#include <map>
#include <string_view>

#include "diagnostics/located.h"
#include "library/run/c_layout.h"
#include "translate/c_names.h"
#include "translate/function_table.h"

namespace vostrel_run {

using syntax::NameRole;
using syntax::Node;
using syntax::Repair;
using syntax::SyntaxTree;
using vostrel::quoted;

namespace {

// Temporaries are numbered from here until the function's constants are
// known; then they move to the slots after them.
constexpr int32_t kTempBase = 1 << 24;

struct Value {
  int32_t slot;
  bool is_long;     // C's type long: only the text -2147483648 makes one
  SourceSpan read;  // where a variable is read; the start of the source otherwise
};

// Every declaration and use of each name, per function record, in source
// order, as a C compiler meets them: the function's name in its head, its
// parameter and variable lists, and the names of its statements (a call
// made 0 and the output clause excepted).
using NamePlaces = std::map<std::string, std::vector<SourceSpan>, std::less<>>;

std::vector<NamePlaces> name_places(const SyntaxTree& tree, int32_t functions) {
  std::vector<NamePlaces> places(static_cast<size_t>(functions));
  for (int32_t i = 0; i < tree.size(); ++i) {
    const Node& n = tree.node(i);
    if (n.function < 0 || n.function >= functions) continue;
    bool counted = false;
    switch (n.role) {
      case NameRole::none:
      case NameRole::output:
        break;
      case NameRole::function:
        counted = tree.functions()[static_cast<size_t>(n.function)].head == i;
        break;
      case NameRole::called:
        counted = n.kind == syntax::NameKind::function;
        break;
      case NameRole::parameter:
      case NameRole::variable:
      case NameRole::read:
      case NameRole::assigned:
        counted = true;
        break;
    }
    if (counted) places[static_cast<size_t>(n.function)][n.text].push_back(n.span);
  }
  return places;
}

Op operation(Operator op, bool is_long) {
  switch (op) {
    case Operator::plus:
      return is_long ? Op::add_long : Op::add;
    case Operator::minus:
      return is_long ? Op::sub_long : Op::sub;
    case Operator::times:
      return is_long ? Op::mul_long : Op::mul;
  }
  return Op::add;
}

Op jump_when(Relation relation) {
  switch (relation) {
    case Relation::less:
      return Op::jump_lt;
    case Relation::less_or_equal:
      return Op::jump_le;
    case Relation::greater:
      return Op::jump_gt;
    case Relation::greater_or_equal:
      return Op::jump_ge;
    case Relation::equal:
      return Op::jump_eq;
    case Relation::not_equal:
      return Op::jump_ne;
  }
  return Op::jump_ne;
}

class FunctionCompiler {
 public:
  FunctionCompiler(const FunctionTable& table, int index, const SyntaxTree& tree,
                   const NamePlaces& names, Program& program)
      : table_(table),
        record_(table.records[index]),
        index_(index),
        tree_(tree),
        names_(names),
        program_(program),
        function_(program.functions[static_cast<size_t>(index)]) {}

  std::optional<Refusal> compile();

 private:
  // Places.
  const syntax::FunctionNodes* nodes() const;
  SourceSpan function_place() const;
  SourceSpan declaration_place(const char* name, bool second) const;

  bool refuse(const SourceSpan& where, std::string message, std::string note);
  bool check_name(const char* name, const SourceSpan& where);
  bool check_function_name(const SourceSpan& head);
  bool declare(const char* name, bool parameter);
  std::optional<int32_t> local(const Node& name);

  bool statement(const Node& statement);
  bool assignment(const Node& target, const Node& expression);
  bool commented_out(const Node& statement);
  bool while_statement(const Node& loop, const Node& stmt);
  std::optional<Value> expression(const Node& expression);
  std::optional<Value> chain(const std::vector<const Node*>& operands,
                             const std::vector<const Node*>& operators, size_t& next, int lowest);
  std::optional<Value> operand(const Node& operand);
  std::optional<Value> call(const Node& call);
  std::optional<Value> argument(const Node& argument);
  std::optional<Value> number(int32_t value);

  const Node& child(const Node& n, int k) const { return tree_.child(n, k); }
  int32_t temp();
  void release_temps(int32_t mark) { temps_ = mark; }
  void emit(Op op, int32_t a, int32_t b, int32_t c, const InstructionPlace& place);
  int32_t begin_stop(StopKind kind, const SourceSpan& span, const Node* node);
  void finish_frame();

  const FunctionTable& table_;
  const FunctionRecord& record_;
  int index_;
  const SyntaxTree& tree_;
  const NamePlaces& names_;
  Program& program_;
  CompiledFunction& function_;

  std::map<std::string, int32_t, std::less<>> locals_;
  std::map<int64_t, int32_t> constants_;  // value to slot
  std::vector<int64_t> constant_values_;
  int32_t locals_count_ = 0;
  int32_t temps_ = 0;
  int32_t temps_max_ = 0;
  std::vector<size_t> own_arguments_;            // this function's entries of the argument pool
  SourceSpan statement_place_ = kStartOfSource;  // the top-level statement being compiled
  int32_t top_ = -1;                             // its index as the record stores them
  int32_t stop_ = -1;                            // the stop point the next instructions belong to
  bool stop_pending_ = false;  // the next instruction is the first of its statement
  int32_t loop_ = -1;          // the stop point of the innermost loop's test
  std::optional<Refusal> refusal_;
};

const syntax::FunctionNodes* FunctionCompiler::nodes() const {
  const auto& functions = tree_.functions();
  return static_cast<size_t>(index_) < functions.size() ? &functions[index_] : nullptr;
}

SourceSpan FunctionCompiler::function_place() const {
  const syntax::FunctionNodes* own = nodes();
  return own != nullptr && own->head >= 0 ? tree_.node(own->head).span : kStartOfSource;
}

// Where the source declares or first uses a name in this function; with
// `second`, the second place in source order, for a name declared twice.
SourceSpan FunctionCompiler::declaration_place(const char* name, bool second) const {
  auto found = names_.find(name);
  if (found == names_.end() || found->second.empty()) return function_place();
  const std::vector<SourceSpan>& places = found->second;
  return second && places.size() > 1 ? places[1] : places[0];
}

bool FunctionCompiler::refuse(const SourceSpan& where, std::string message, std::string note) {
  if (!refusal_) refusal_ = Refusal{where, std::move(message), std::move(note)};
  return false;
}

bool FunctionCompiler::check_name(const char* name, const SourceSpan& where) {
  if (c_name_kind(name) == CNameKind::keyword)
    return refuse(where, quoted(name) + " is a C keyword", "C will reject the program");
  if (c_name_kind(name) == CNameKind::library_macro)
    return refuse(where, quoted(name) + " is a C macro", "C will reject the program");
  return true;
}

// A function named as the C headers or the generated main name something.
bool FunctionCompiler::check_function_name(const SourceSpan& head) {
  switch (c_name_kind(record_.name)) {
    case CNameKind::wrapper_name:
      return refuse(head, quoted(record_.name) + " is a name the generated main uses",
                    "C will reject the program or call the wrong function");
    case CNameKind::library_function:
      return refuse(head, quoted(record_.name) + " is a C library function",
                    "C will reject the definition or call the library's");
    case CNameKind::library_name:
      return refuse(head, quoted(record_.name) + " is a name the C library declares",
                    "C will reject the definition");
    default:
      return true;
  }
}

bool FunctionCompiler::declare(const char* name, bool parameter) {
  if (!check_name(name, declaration_place(name, false))) return false;
  if (locals_.count(name) != 0)
    return refuse(declaration_place(name, true),
                  std::string(parameter ? "parameter " : "variable ") + quoted(name) +
                      " declared twice in " + quoted(record_.name),
                  "C will reject the second declaration");
  locals_.emplace(name, locals_count_++);
  function_.slot_names.emplace_back(name);
  return true;
}

// The slot of a name the C function declares, checked as C reads it.
std::optional<int32_t> FunctionCompiler::local(const Node& name) {
  if (!check_name(name.text.c_str(), name.span)) return std::nullopt;
  auto found = locals_.find(name.text);
  if (found == locals_.end()) {
    refuse(name.span, quoted(name.text) + " is not declared in " + quoted(record_.name),
           "C will reject the undeclared name");
    return std::nullopt;
  }
  return found->second;
}

int32_t FunctionCompiler::temp() {
  const int32_t slot = kTempBase + temps_++;
  if (temps_ > temps_max_) temps_max_ = temps_;
  return slot;
}

void FunctionCompiler::emit(Op op, int32_t a, int32_t b, int32_t c, const InstructionPlace& place) {
  function_.code.push_back({op, a, b, c});
  function_.places.push_back(place);
  function_.stop_of.push_back(stop_);
  function_.stops_before.push_back(stop_pending_ ? 1 : 0);
  stop_pending_ = false;
}

// A new stop point, before the next instruction emitted.
int32_t FunctionCompiler::begin_stop(StopKind kind, const SourceSpan& span, const Node* node) {
  stop_ = static_cast<int32_t>(function_.stops.size());
  const int32_t index = node == nullptr ? -1 : static_cast<int32_t>(node - &tree_.node(0));
  function_.stops.push_back({kind, span, kind == StopKind::test ? stop_ : loop_, index, top_});
  stop_pending_ = true;
  return stop_;
}

// The C text writes a number with "%d": -2147483648 is 2147483648 negated,
// and C types that literal long, so the arithmetic around it is long's.
std::optional<Value> FunctionCompiler::number(int32_t value) {
  auto found = constants_.find(value);
  int32_t slot;
  if (found != constants_.end()) {
    slot = found->second;
  } else {
    slot = locals_count_ + static_cast<int32_t>(constant_values_.size());
    constants_.emplace(value, slot);
    constant_values_.push_back(value);
  }
  return Value{slot, value == INT32_MIN, kStartOfSource};
}

bool is_operation(const SyntaxTree& tree, const Node& n) {
  return n.rule != 0 && n.child_count == 3 && grammar::operator_of(tree.child(n, 1).symbol);
}

// The operands and operators of a chain of arithmetic that the C text
// writes without parentheses, left to right.
void flatten(const SyntaxTree& tree, const Node& n, std::vector<const Node*>& operands,
             std::vector<const Node*>& operators) {
  if (!is_operation(tree, n)) {
    operands.push_back(&n);
    return;
  }
  flatten(tree, tree.child(n, 0), operands, operators);
  operators.push_back(&tree.child(n, 1));
  flatten(tree, tree.child(n, 2), operands, operators);
}

// C's grouping: the parse puts + - * on one level, C binds * tighter, so
// the chain is regrouped by C's precedence, each level from the left.
std::optional<Value> FunctionCompiler::expression(const Node& expression) {
  std::vector<const Node*> operands, operators;
  flatten(tree_, expression, operands, operators);
  size_t next = 0;
  return chain(operands, operators, next, 0);
}

std::optional<Value> FunctionCompiler::chain(const std::vector<const Node*>& operands,
                                             const std::vector<const Node*>& operators,
                                             size_t& next, int lowest) {
  const int32_t mark = temps_;
  std::optional<Value> left = operand(*operands[next]);
  while (left && next < operators.size()) {
    const Node& at = *operators[next];
    const Operator op = *grammar::operator_of(at.symbol);
    const int level = c_precedence(op);
    if (level < lowest) break;
    ++next;
    std::optional<Value> right = chain(operands, operators, next, level + 1);
    if (!right) return std::nullopt;
    const bool is_long = left->is_long || right->is_long;
    release_temps(mark);
    const int32_t result = temp();
    emit(operation(op, is_long), result, left->slot, right->slot,
         {at.span, {left->read, right->read}});
    left = Value{result, is_long, kStartOfSource};
  }
  return left;
}

std::optional<Value> FunctionCompiler::operand(const Node& n) {
  switch (grammar::kRules[n.rule - 1].action) {
    case Action::parenthesize:
      return expression(child(n, 1));
    case Action::identifier: {
      const Node& name = child(n, 0);
      const std::optional<int32_t> slot = local(name);
      if (!slot) return std::nullopt;
      return Value{*slot, false, name.span};
    }
    case Action::number:
      return number(child(n, 0).number);
    case Action::copy_text:  // expr -> call
      return call(child(n, 0));
    default:
      break;
  }
  refuse(statement_place_, "C will reject the statement text at the end of the statement", {});
  return std::nullopt;
}

std::optional<Value> FunctionCompiler::argument(const Node& item) {
  const Node& first = child(item, 0);
  if (first.symbol == grammar::num) return number(first.number);
  const std::optional<int32_t> slot = local(first);
  if (!slot) return std::nullopt;
  return Value{*slot, false, first.span};
}

// A call names a function defined before this one, or this one, and passes
// exactly as many arguments as it has parameters; a parameter or variable of
// the same name hides the function. A call the translation made 0 is 0.
std::optional<Value> FunctionCompiler::call(const Node& n) {
  if (n.repair == Repair::call_made_zero) return number(0);
  const SourceSpan at = n.span;
  const std::string& name = child(n, 0).text;
  if (locals_.count(name) != 0) {
    refuse(at, quoted(name) + " is a parameter or variable of " + quoted(record_.name),
           "C will reject the call: it hides the function");
    return std::nullopt;
  }
  int callee = -1;
  for (int i = 0; i <= index_; ++i)
    if (name == table_.records[i].name) callee = i;
  if (callee < 0) {
    refuse(at, quoted(name) + " is not a function defined before " + quoted(record_.name),
           "C will reject the call");
    return std::nullopt;
  }
  const int32_t mark = temps_;
  std::vector<int32_t> slots;
  std::vector<SourceSpan> places;
  const Node& part = child(n, 2);
  for (const Node* item = part.child_count > 0 ? &child(part, 0) : nullptr; item != nullptr;
       item = item->child_count == 3 ? &child(*item, 2) : nullptr) {
    std::optional<Value> value = argument(*item);
    if (!value) return std::nullopt;
    slots.push_back(value->slot);
    places.push_back(value->read);
  }
  if (static_cast<int32_t>(slots.size()) != table_.records[callee].param_count) {
    refuse(at,
           "call of " + quoted(name) + " with " + std::to_string(slots.size()) +
               " arguments, but it takes " + std::to_string(table_.records[callee].param_count),
           "C will reject the call");
    return std::nullopt;
  }
  const auto first = static_cast<int32_t>(program_.arguments.size());
  for (size_t k = 0; k < slots.size(); ++k) {
    own_arguments_.push_back(program_.arguments.size());
    program_.arguments.push_back(slots[k]);
    program_.argument_places.push_back(places[k]);
  }
  release_temps(mark);
  const int32_t result = temp();
  emit(Op::call, result, callee, first, {at, {}});
  return Value{result, false, kStartOfSource};
}

bool FunctionCompiler::assignment(const Node& target, const Node& value_node) {
  const std::optional<int32_t> slot = local(target);
  if (!slot) return false;
  const size_t before = function_.code.size();
  std::optional<Value> value = expression(value_node);
  if (!value) return false;
  // The last instruction computed the value into a temporary: it may as well
  // write the variable itself.
  Instruction* last = function_.code.size() > before ? &function_.code.back() : nullptr;
  if (!value->is_long && value->slot >= kTempBase && last != nullptr && last->a == value->slot) {
    last->a = *slot;
  } else {
    emit(value->is_long ? Op::truncate : Op::move, *slot, value->slot, 0,
         {target.span, {value->read, {}}});
  }
  release_temps(0);
  return true;
}

// An isolated expression is a comment and runs nothing, unless it holds a
// repair comment: C's comment then ends at that comment's "*/", and C reads
// what follows as a statement, which it rejects at its first token, or at
// the second after a name (which it takes for an assignment's target).
bool FunctionCompiler::commented_out(const Node& statement) {
  std::vector<Piece> pieces;
  statement_pieces(tree_, statement, pieces);
  std::vector<const Piece*> read;
  for (const Piece& piece : pieces)
    if (!piece.hidden && piece.kind != PieceKind::comment && piece.kind != PieceKind::newline)
      read.push_back(&piece);
  if (read.empty()) return true;
  size_t bad = 0;
  if (read[0]->kind == PieceKind::name) {
    if (!check_name(std::string(read[0]->text).c_str(), statement_place_)) return false;
    bad = 1;
  }
  const Piece& at = *read[bad];
  if (at.kind == PieceKind::punct && at.text == "*" && bad + 1 < read.size() &&
      read[bad + 1]->text == "/")
    return refuse(
        statement_place_, "a comment in its C text ends early, and C will reject the '*/' after it",
        "an isolated expression that holds a repair comment nests one comment in another");
  const std::string text =
      at.kind == PieceKind::number ? std::to_string(at.value) : std::string(at.text);
  return refuse(statement_place_,
                "C will reject the statement text at " + quoted(text.substr(0, 20)), {});
}

// while (L rel R) { body }: the test stands after the body, so that a pass
// through the loop costs the body and one conditional jump.
bool FunctionCompiler::while_statement(const Node& loop, const Node& stmt) {
  // A watched run stops before each test, the first one included, and not
  // at the entry's jump to it.
  const int32_t test = begin_stop(StopKind::test, stmt.span, &stmt);
  stop_pending_ = false;
  const auto entry = static_cast<int32_t>(function_.code.size());
  emit(Op::jump, 0, 0, 0, {statement_place_, {}});
  stop_pending_ = true;
  // The condition comes first in the text, its code last: compile it, then
  // move it after the body.
  const size_t condition_start = function_.code.size();
  std::optional<Value> left = expression(child(loop, 2));
  if (!left) return false;
  const Node& relop = child(loop, 3);
  const std::optional<Relation> relation = syntax::relation_of(child(relop, 0).symbol);
  std::optional<Value> right = expression(child(loop, 4));
  if (!right) return false;
  emit(jump_when(*relation), 0, left->slot, right->slot,
       {statement_place_, {left->read, right->read}});
  release_temps(0);
  std::vector<Instruction> condition(function_.code.begin() + condition_start,
                                     function_.code.end());
  std::vector<InstructionPlace> places(function_.places.begin() + condition_start,
                                       function_.places.end());
  std::vector<int32_t> stop_of(function_.stop_of.begin() + condition_start,
                               function_.stop_of.end());
  std::vector<char> stops_before(function_.stops_before.begin() + condition_start,
                                 function_.stops_before.end());
  function_.code.resize(condition_start);
  function_.places.resize(condition_start);
  function_.stop_of.resize(condition_start);
  function_.stops_before.resize(condition_start);
  const auto body = static_cast<int32_t>(function_.code.size());
  const int32_t outer = loop_;
  loop_ = test;
  for (const Node* item = &child(loop, 8); item != nullptr;
       item = item->child_count == 3 ? &child(*item, 2) : nullptr)
    if (!statement(child(*item, 0))) return false;
  loop_ = outer;
  function_.code[entry].a = static_cast<int32_t>(function_.code.size());
  condition.back().a = body;
  function_.code.insert(function_.code.end(), condition.begin(), condition.end());
  function_.places.insert(function_.places.end(), places.begin(), places.end());
  function_.stop_of.insert(function_.stop_of.end(), stop_of.begin(), stop_of.end());
  function_.stops_before.insert(function_.stops_before.end(), stops_before.begin(),
                                stops_before.end());
  return true;
}

// A stmt node: a simple statement as its repair made it, or a loop.
bool FunctionCompiler::statement(const Node& stmt) {
  const Node& inner = child(stmt, 0);
  if (inner.symbol == grammar::while_stmt) return while_statement(inner, stmt);
  switch (inner.repair) {
    case Repair::commented_out:
      return commented_out(inner);
    case Repair::doubled_assignment:
      begin_stop(StopKind::statement, stmt.span, &stmt);
      return assignment(child(inner, 0), child(inner, 3));
    default:
      begin_stop(StopKind::statement, stmt.span, &stmt);
      return assignment(child(inner, 0), child(inner, 2));
  }
}

void FunctionCompiler::finish_frame() {
  const auto constants = static_cast<int32_t>(constant_values_.size());
  const int32_t temps_at = locals_count_ + constants;
  auto place = [&](int32_t& slot) {
    if (slot >= kTempBase) slot = temps_at + (slot - kTempBase);
  };
  for (Instruction& instruction : function_.code) {
    if (instruction.op == Op::jump) continue;
    if (instruction.op >= Op::jump_lt && instruction.op <= Op::jump_ne) {
      place(instruction.b);
      place(instruction.c);
      continue;
    }
    place(instruction.a);
    if (instruction.op == Op::call) continue;
    place(instruction.b);
    place(instruction.c);
  }
  for (size_t k : own_arguments_) place(program_.arguments[k]);
  function_.frame_size = temps_at + temps_max_;
  function_.frame.assign(static_cast<size_t>(function_.frame_size), 0);
  for (int32_t k = record_.param_count; k < locals_count_; ++k) function_.frame[k] = kUnset;
  for (int32_t k = 0; k < constants; ++k) function_.frame[locals_count_ + k] = constant_values_[k];
}

std::optional<Refusal> FunctionCompiler::compile() {
  function_.name = record_.name;
  function_.param_count = record_.param_count;
  const SourceSpan head = function_place();
  if (!check_name(record_.name, head) || !check_function_name(head)) return refusal_;
  for (int32_t k = record_.param_count - 1; k >= 0; --k)
    if (!declare(record_.params[k], true)) return refusal_;
  for (int32_t k = record_.var_count - 1; k >= 0; --k)
    if (!declare(record_.vars[k], false)) return refusal_;
  const syntax::FunctionNodes* own = nodes();
  for (int32_t k = record_.stmt_count - 1; k >= 0; --k) {
    if (own == nullptr || static_cast<size_t>(k) >= own->statements.size()) continue;
    const Node& stmt = tree_.node(own->statements[static_cast<size_t>(k)]);
    statement_place_ = stmt.span;
    top_ = k;
    if (!statement(stmt)) return refusal_;
  }
  // return OUTPUT;
  if (own == nullptr || own->output < 0)
    return refuse(kStartOfSource, "function " + quoted(record_.name) + " returns nothing",
                  "C will reject the empty return"),
           refusal_;
  const Node& output = tree_.node(own->output);
  top_ = -1;
  begin_stop(StopKind::output, output.span, &output);
  std::optional<Value> value;
  if (output.kind == syntax::NameKind::none) {
    value = number(0);  // the output names nothing: 0
  } else if (const std::optional<int32_t> slot = local(output)) {
    value = Value{*slot, false, output.span};
  } else {
    return refusal_;
  }
  if (value->is_long) {
    const int32_t result = temp();
    emit(Op::truncate, result, value->slot, 0, {output.span, {value->read, {}}});
    value = Value{result, false, kStartOfSource};
  }
  emit(Op::ret, value->slot, 0, 0, {output.span, {value->read, {}}});
  finish_frame();
  return std::nullopt;
}

}  // namespace

Compiled compile_program(const FunctionTable& table, const char* main_name, MainForm form,
                         const SyntaxTree& tree) {
  Compiled result;
  Program program;
  program.form = form;
  program.functions.resize(static_cast<size_t>(table.function_count));
  const std::vector<NamePlaces> names = name_places(tree, table.function_count);
  for (int i = 0; i < table.function_count; ++i) {
    if (std::string_view(table.records[i].name) == main_name) program.main = i;
    FunctionCompiler compiler(table, i, tree, names[static_cast<size_t>(i)], program);
    if (std::optional<Refusal> refusal = compiler.compile()) {
      result.refusal = std::move(refusal);
      return result;
    }
  }
  result.program = std::move(program);
  return result;
}

}  // namespace vostrel_run
