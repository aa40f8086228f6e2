// The compiler from the function table's C text to the compact form. It
// reads the text as a C compiler does (C's precedence, comments skipped,
// names resolved in C's scopes) and refuses what a C compiler would reject:
// a name declared twice, a C keyword, a name nothing declares, a call that
// does not fit its function, text left over by a comment that ended early.
#include "library/run/program.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "diagnostics/located.h"
#include "library/run/c_tokens.h"
#include "translate/c_names.h"
#include "translate/function_table.h"

namespace vostrel_run {

using vostrel::quoted;

namespace {

// Temporaries are numbered from here until the function's constants are
// known; then they move to the slots after them.
constexpr int32_t kTempBase = 1 << 24;

struct Value {
  int32_t slot;
  bool is_long;     // C's type long: only -2147483648 makes one
  SourceSpan read;  // where a variable is read; the start of the source otherwise
};

std::string quote(std::string_view name) {
  return quoted(name);
}

class FunctionCompiler {
 public:
  FunctionCompiler(const FunctionTable& table, int index, const SourcePositions& positions,
                   Program& program)
      : table_(table),
        record_(table.records[index]),
        index_(index),
        positions_(positions),
        program_(program),
        function_(program.functions[static_cast<size_t>(index)]) {}

  std::optional<Refusal> compile();

 private:
  // Places.
  SourceSpan function_place() const;
  SourceSpan declaration_place(const char* name, bool second) const;
  SourceSpan take(AnchorKind kind);

  bool refuse(const SourceSpan& where, std::string message, std::string note);
  bool check_name(const char* name, const SourceSpan& where);
  bool declare(const char* name, bool parameter);

  // The text being read.
  void start(std::string_view text, const Anchors* anchors, const SourceSpan& fallback);
  const Token& peek() const { return token_; }
  void advance() { token_ = lexer_.next(); }
  bool accept(std::string_view punct);
  bool expect(std::string_view punct);
  bool syntax_error();

  bool statement();
  bool statement_list_in_braces();
  bool while_statement();
  bool assignment();
  std::optional<Value> expression();
  std::optional<Value> term();
  std::optional<Value> primary();
  std::optional<Value> call(const Token& name);
  std::optional<Value> number(int64_t value);

  int32_t temp();
  void release_temps(int32_t mark) { temps_ = mark; }
  void emit(Op op, int32_t a, int32_t b, int32_t c, const InstructionPlace& place);
  void finish_frame();

  const FunctionTable& table_;
  const FunctionRecord& record_;
  int index_;
  const SourcePositions& positions_;
  Program& program_;
  CompiledFunction& function_;

  std::map<std::string, int32_t, std::less<>> locals_;
  std::map<int64_t, int32_t> constants_;  // value to slot
  std::vector<int64_t> constant_values_;
  int32_t locals_count_ = 0;
  int32_t temps_ = 0;
  int32_t temps_max_ = 0;
  std::vector<size_t> own_arguments_;  // this function's entries of the argument pool

  CLexer lexer_{""};
  Token token_;
  const Anchors* anchors_ = nullptr;
  size_t next_anchor_ = 0;
  SourceSpan fallback_ = kStartOfSource;
  std::optional<Refusal> refusal_;
};

SourceSpan FunctionCompiler::function_place() const {
  const auto& functions = positions_.functions;
  return static_cast<size_t>(index_) < functions.size() ? functions[index_] : kStartOfSource;
}

// Where the source declares or first uses a name in this function; with
// `second`, the second place in source order, for a name declared twice.
SourceSpan FunctionCompiler::declaration_place(const char* name, bool second) const {
  if (static_cast<size_t>(index_) >= positions_.names.size()) return function_place();
  const auto& names = positions_.names[index_];
  auto found = names.find(name);
  if (found == names.end() || found->second.empty()) return function_place();
  std::vector<SourceSpan> places = found->second;
  std::sort(places.begin(), places.end(),
            [](const SourceSpan& a, const SourceSpan& b) { return a.offset < b.offset; });
  return second && places.size() > 1 ? places[1] : places[0];
}

// The place of the next token of the text that the run may point at.
SourceSpan FunctionCompiler::take(AnchorKind kind) {
  if (anchors_ == nullptr || next_anchor_ >= anchors_->size()) return fallback_;
  const Anchor& anchor = (*anchors_)[next_anchor_];
  if (anchor.kind != kind) return fallback_;
  ++next_anchor_;
  return anchor.where;
}

bool FunctionCompiler::refuse(const SourceSpan& where, std::string message, std::string note) {
  if (!refusal_) refusal_ = Refusal{where, std::move(message), std::move(note)};
  return false;
}

bool FunctionCompiler::check_name(const char* name, const SourceSpan& where) {
  if (c_name_kind(name) == CNameKind::keyword)
    return refuse(where, quote(name) + " is a C keyword", "C will reject the program");
  if (c_name_kind(name) == CNameKind::library_macro)
    return refuse(where, quote(name) + " is a C macro", "C will reject the program");
  return true;
}

bool FunctionCompiler::declare(const char* name, bool parameter) {
  if (!check_name(name, declaration_place(name, false))) return false;
  if (locals_.count(name) != 0)
    return refuse(declaration_place(name, true),
                  std::string(parameter ? "parameter " : "variable ") + quote(name) +
                      " declared twice in " + quote(record_.name),
                  "C will reject the second declaration");
  locals_.emplace(name, locals_count_++);
  function_.slot_names.emplace_back(name);
  return true;
}

void FunctionCompiler::start(std::string_view text, const Anchors* anchors,
                             const SourceSpan& fallback) {
  lexer_ = CLexer(text);
  anchors_ = anchors;
  next_anchor_ = 0;
  fallback_ = fallback;
  advance();
}

bool FunctionCompiler::accept(std::string_view punct) {
  if (token_.kind != CToken::punct || token_.text != punct) return false;
  advance();
  return true;
}

bool FunctionCompiler::expect(std::string_view punct) {
  return accept(punct) || syntax_error();
}

// What C meets where the text stops making sense. A comment that ends early
// (an isolated expression whose text held a repair comment) leaves "*/".
bool FunctionCompiler::syntax_error() {
  if (token_.kind == CToken::punct && token_.text == "*" && lexer_.rest().starts_with("/"))
    return refuse(
        fallback_, "a comment in its C text ends early, and C will reject the '*/' after it",
        "an isolated expression that holds a repair comment nests one comment in another");
  const std::string what =
      token_.kind == CToken::end ? "the end of the statement" : quoted(token_.text.substr(0, 20));
  return refuse(fallback_, "C will reject the statement text at " + what, {});
}

int32_t FunctionCompiler::temp() {
  const int32_t slot = kTempBase + temps_++;
  if (temps_ > temps_max_) temps_max_ = temps_;
  return slot;
}

void FunctionCompiler::emit(Op op, int32_t a, int32_t b, int32_t c, const InstructionPlace& place) {
  function_.code.push_back({op, a, b, c});
  function_.places.push_back(place);
}

std::optional<Value> FunctionCompiler::number(int64_t value) {
  auto found = constants_.find(value);
  int32_t slot;
  if (found != constants_.end()) {
    slot = found->second;
  } else {
    slot = locals_count_ + static_cast<int32_t>(constant_values_.size());
    constants_.emplace(value, slot);
    constant_values_.push_back(value);
  }
  return Value{slot, value < INT32_MIN || value > INT32_MAX, kStartOfSource};
}

// C's precedence: '*' binds tighter than '+' and '-', all from the left.
std::optional<Value> FunctionCompiler::expression() {
  const int32_t mark = temps_;
  std::optional<Value> left = term();
  while (left && is_operator_token(token_) && token_.text != "*") {
    const bool plus = token_.text == "+";
    const SourceSpan at = take(AnchorKind::op);
    advance();
    std::optional<Value> right = term();
    if (!right) return std::nullopt;
    const bool is_long = left->is_long || right->is_long;
    release_temps(mark);
    const int32_t result = temp();
    const Op op = plus ? (is_long ? Op::add_long : Op::add) : (is_long ? Op::sub_long : Op::sub);
    emit(op, result, left->slot, right->slot, {at, {left->read, right->read}});
    left = Value{result, is_long, kStartOfSource};
  }
  return left;
}

std::optional<Value> FunctionCompiler::term() {
  const int32_t mark = temps_;
  std::optional<Value> left = primary();
  while (left && token_.kind == CToken::punct && token_.text == "*") {
    const SourceSpan at = take(AnchorKind::op);
    advance();
    std::optional<Value> right = primary();
    if (!right) return std::nullopt;
    const bool is_long = left->is_long || right->is_long;
    release_temps(mark);
    const int32_t result = temp();
    emit(is_long ? Op::mul_long : Op::mul, result, left->slot, right->slot,
         {at, {left->read, right->read}});
    left = Value{result, is_long, kStartOfSource};
  }
  return left;
}

std::optional<Value> FunctionCompiler::primary() {
  const Token token = token_;
  if (token.kind == CToken::number) {
    advance();
    return number(token.value);
  }
  if (accept("(")) {
    std::optional<Value> inner = expression();
    if (!inner || !expect(")")) return std::nullopt;
    return inner;
  }
  if (token.kind != CToken::name) {
    syntax_error();
    return std::nullopt;
  }
  advance();
  if (token_.kind == CToken::punct && token_.text == "(") return call(token);
  const SourceSpan at = take(AnchorKind::read);
  const std::string name(token.text);
  if (!check_name(name.c_str(), at)) return std::nullopt;
  auto local = locals_.find(name);
  if (local == locals_.end()) {
    refuse(at, quote(name) + " is not declared in " + quote(record_.name),
           "C will reject the undeclared name");
    return std::nullopt;
  }
  return Value{local->second, false, at};
}

// A call names a function defined before this one, or this one, and passes
// exactly as many arguments as it has parameters; a parameter or variable of
// the same name hides the function.
std::optional<Value> FunctionCompiler::call(const Token& name_token) {
  const SourceSpan at = take(AnchorKind::call);
  const std::string name(name_token.text);
  advance();  // '('
  if (locals_.count(name) != 0) {
    refuse(at, quote(name) + " is a parameter or variable of " + quote(record_.name),
           "C will reject the call: it hides the function");
    return std::nullopt;
  }
  int callee = -1;
  for (int i = 0; i <= index_; ++i)
    if (name == table_.records[i].name) callee = i;
  if (callee < 0) {
    refuse(at, quote(name) + " is not a function defined before " + quote(record_.name),
           "C will reject the call");
    return std::nullopt;
  }
  const int32_t mark = temps_;
  std::vector<int32_t> slots;
  std::vector<SourceSpan> places;
  if (!accept(")")) {
    do {
      std::optional<Value> argument = expression();
      if (!argument) return std::nullopt;
      slots.push_back(argument->slot);
      places.push_back(argument->read);
    } while (accept(","));
    if (!expect(")")) return std::nullopt;
  }
  if (static_cast<int32_t>(slots.size()) != table_.records[callee].param_count)
    return refuse(at,
                  "call of " + quote(name) + " with " + std::to_string(slots.size()) +
                      " arguments, but it takes " +
                      std::to_string(table_.records[callee].param_count),
                  "C will reject the call"),
           std::nullopt;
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

bool FunctionCompiler::assignment() {
  const Token target = token_;
  const SourceSpan at = take(AnchorKind::write);
  const std::string name(target.text);
  if (!check_name(name.c_str(), at)) return false;
  advance();
  if (!expect("=")) return false;
  auto local = locals_.find(name);
  if (local == locals_.end())
    return refuse(at, quote(name) + " is not declared in " + quote(record_.name),
                  "C will reject the undeclared name");
  const size_t before = function_.code.size();
  std::optional<Value> value = expression();
  if (!value) return false;
  // The last instruction computed the value into a temporary: it may as well
  // write the variable itself.
  Instruction* last = function_.code.size() > before ? &function_.code.back() : nullptr;
  if (!value->is_long && value->slot >= kTempBase && last != nullptr && last->a == value->slot) {
    last->a = local->second;
  } else {
    emit(value->is_long ? Op::truncate : Op::move, local->second, value->slot, 0,
         {at, {value->read, {}}});
  }
  release_temps(0);
  return true;
}

Op jump_when(std::string_view relation) {
  if (relation == "<") return Op::jump_lt;
  if (relation == "<=") return Op::jump_le;
  if (relation == ">") return Op::jump_gt;
  if (relation == ">=") return Op::jump_ge;
  if (relation == "==") return Op::jump_eq;
  return Op::jump_ne;
}

bool is_relation(const Token& token) {
  static constexpr std::string_view kRelations[] = {"<", "<=", ">", ">=", "==", "!="};
  if (token.kind != CToken::punct) return false;
  for (std::string_view relation : kRelations)
    if (token.text == relation) return true;
  return false;
}

// while (L rel R) { body }: the test stands after the body, so that a pass
// through the loop costs the body and one conditional jump.
bool FunctionCompiler::while_statement() {
  advance();  // while
  if (!expect("(")) return false;
  const auto entry = static_cast<int32_t>(function_.code.size());
  emit(Op::jump, 0, 0, 0, {fallback_, {}});
  // The condition's text comes first, its code last: compile it into a
  // side buffer and move it after the body.
  const size_t condition_start = function_.code.size();
  std::optional<Value> left = expression();
  if (!left) return false;
  if (!is_relation(token_)) return syntax_error();
  const Op op = jump_when(token_.text);
  advance();
  std::optional<Value> right = expression();
  if (!right || !expect(")")) return false;
  emit(op, 0, left->slot, right->slot, {fallback_, {left->read, right->read}});
  release_temps(0);
  std::vector<Instruction> condition(function_.code.begin() + condition_start,
                                     function_.code.end());
  std::vector<InstructionPlace> places(function_.places.begin() + condition_start,
                                       function_.places.end());
  function_.code.resize(condition_start);
  function_.places.resize(condition_start);
  const auto body = static_cast<int32_t>(function_.code.size());
  if (!statement_list_in_braces()) return false;
  function_.code[entry].a = static_cast<int32_t>(function_.code.size());
  condition.back().a = body;
  function_.code.insert(function_.code.end(), condition.begin(), condition.end());
  function_.places.insert(function_.places.end(), places.begin(), places.end());
  return true;
}

bool FunctionCompiler::statement_list_in_braces() {
  if (!expect("{")) return false;
  while (!accept("}")) {
    if (token_.kind == CToken::end) return syntax_error();
    if (!statement() || !expect(";")) return false;
  }
  return true;
}

// One statement, which may be empty (a statement that is only comments).
bool FunctionCompiler::statement() {
  if (token_.kind == CToken::name && token_.text == "while") return while_statement();
  if (token_.kind == CToken::name) return assignment();
  if (token_.kind == CToken::end || (token_.kind == CToken::punct && token_.text == ";"))
    return true;
  return syntax_error();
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
  if (!check_name(record_.name, head)) return refusal_;
  switch (c_name_kind(record_.name)) {
    case CNameKind::wrapper_name:
      refuse(head, quote(record_.name) + " is a name the generated main uses",
             "C will reject the program or call the wrong function");
      return refusal_;
    case CNameKind::library_function:
      refuse(head, quote(record_.name) + " is a C library function",
             "C will reject the definition or call the library's");
      return refusal_;
    case CNameKind::library_name:
      refuse(head, quote(record_.name) + " is a name the C library declares",
             "C will reject the definition");
      return refusal_;
    default:
      break;
  }
  for (int32_t k = record_.param_count - 1; k >= 0; --k)
    if (!declare(record_.params[k], true)) return refusal_;
  for (int32_t k = record_.var_count - 1; k >= 0; --k)
    if (!declare(record_.vars[k], false)) return refusal_;
  const auto& statements = static_cast<size_t>(index_) < positions_.statements.size()
                               ? positions_.statements[index_]
                               : std::vector<Anchors>{};
  const auto& spans = static_cast<size_t>(index_) < positions_.statement_spans.size()
                          ? positions_.statement_spans[index_]
                          : std::vector<SourceSpan>{};
  for (int32_t k = record_.stmt_count - 1; k >= 0; --k) {
    const auto at = static_cast<size_t>(k);
    start(record_.stmts[k], at < statements.size() ? &statements[at] : nullptr,
          at < spans.size() ? spans[at] : head);
    if (!statement()) return refusal_;
    if (token_.kind != CToken::end) return syntax_error(), refusal_;
  }
  // return OUTPUT;
  const SourceSpan output =
      static_cast<size_t>(index_) < positions_.outputs.size() ? positions_.outputs[index_] : head;
  start(record_.output_text, nullptr, output);
  if (token_.kind == CToken::end)
    return refuse(output, "function " + quote(record_.name) + " returns nothing",
                  "C will reject the empty return"),
           refusal_;
  const bool is_name = token_.kind == CToken::name;
  Anchors output_anchor{{AnchorKind::read, output}};
  if (is_name) anchors_ = &output_anchor;
  std::optional<Value> value = expression();
  if (!value) return refusal_;
  if (token_.kind != CToken::end) return syntax_error(), refusal_;
  if (value->is_long) {
    const int32_t result = temp();
    emit(Op::truncate, result, value->slot, 0, {output, {value->read, {}}});
    value = Value{result, false, kStartOfSource};
  }
  emit(Op::ret, value->slot, 0, 0, {output, {value->read, {}}});
  finish_frame();
  return std::nullopt;
}

}  // namespace

Compiled compile_program(const FunctionTable& table, const char* main_name, MainForm form,
                         const SourcePositions& positions) {
  Compiled result;
  Program program;
  program.form = form;
  program.functions.resize(static_cast<size_t>(table.function_count));
  for (int i = 0; i < table.function_count; ++i) {
    if (std::string_view(table.records[i].name) == main_name) program.main = i;
    FunctionCompiler compiler(table, i, positions, program);
    if (std::optional<Refusal> refusal = compiler.compile()) {
      result.refusal = std::move(refusal);
      return result;
    }
  }
  result.program = std::move(program);
  return result;
}

std::vector<int32_t> statement_text_lines(const char* text, const Anchors& anchors) {
  std::vector<int32_t> lines;
  CLexer lexer(text);
  size_t next = 0;
  for (Token token = lexer.next(); token.kind != CToken::end && token.kind != CToken::bad;
       token = lexer.next()) {
    if (static_cast<size_t>(token.line) >= lines.size())
      lines.resize(static_cast<size_t>(token.line) + 1, 0);
    const bool anchored =
        (token.kind == CToken::name && token.text != "while") || is_operator_token(token);
    if (!anchored || next >= anchors.size()) continue;
    const int32_t line = anchors[next++].where.line;
    if (lines[token.line] == 0) lines[token.line] = line;
  }
  return lines;
}

}  // namespace vostrel_run
