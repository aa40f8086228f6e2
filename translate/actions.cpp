// The translation proper: the action of each grammar rule. Actions check
// every identifier against the function being defined, fill the function
// table, and build the C text of expressions and statements bottom-up, each
// text in a fresh record of the pool.
//
// A rule's right side is only read. Every action that produces text takes a
// new record, so the texts it joins (its right side's records, identifier
// slots, number_text) never overlap the one it writes. Texts are measured
// before they are copied; one that does not fit its record ends the run on
// the fatal path instead of being cut, since a cut C text is a wrong program.
//
// Lists are right-recursive and reduced from their last item back to their
// first, so parameters, variables and statements reach the record in reverse
// source order, and a full list drops the first items of the source.
#include "translate/actions.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/channel.h"
#include "diagnostics/fatal.h"
#include "diagnostics/located.h"
#include "scanner/identifier_table.h"
#include "translate/c_names.h"
#include "translate/function_table.h"
#include "translate/hints.h"
#include "translate/read_before_set.h"
#include "translate/text_pool.h"

namespace {

// Repair comments that the C text carries where the source was repaired.
constexpr std::string_view kAssignedRepair =
    "/*Undeclared ID used in assignment, declaration added by parser*/\n";
constexpr std::string_view kUsedRepair = "/*Undeclared ID used in assignment, declared by parser*/";
constexpr std::string_view kIsolatedRepair =
    "/*Isolated expression: must be evaluated in a statement*/\n";
constexpr std::string_view kDoubledRepair =
    "/*Invalid assignment using ==, corrected by parser*/\n";
constexpr std::string_view kUndeclaredCall = "0/*Undeclared function in function call*/";
constexpr const char* kUndeclaredOutput = "0/*output not defined, use 0*/";

// Where the header names the main function, and its line while it is still
// at hand, for the warning that needs the whole program.
SourceSpan main_name_span = kStartOfSource;
std::string main_name_line;
bool main_name_line_kept = false;

// What the located reports need beyond the comments: the places of the
// functions and the calls made before a definition, and the reads and
// assignments of the function being parsed.
Hints hints;
ReadBeforeSet reads;

// Symbol k of a rule of n symbols, on the value stack whose top entry is top.
const SemanticValue& symbol(const SemanticValue* top, int k, int n) {
  return top[k - n];
}

int current() {
  return function_table.current_function;
}

std::string current_name() {
  return quoted(function_table.records[current()].name);
}

// The located form of a message: the comment's text, then the name it is
// about.
std::string about(std::string_view message, std::string_view name) {
  std::string text(message);
  text += message.ends_with('.') ? " " : ": ";
  return text + quoted(name);
}

// A repaired problem: the comment on standard output, and the located
// warning with a note on what the repair did and any notes on how to fix it.
void repaired(const char* message, const SourceSpan& where, std::string_view name,
              const std::string& note, std::vector<LocatedNote> notes = {}) {
  yyerror(message);
  LocatedReport report;
  report.where = where;
  report.message = name.empty() ? message : about(message, name);
  report.note = note;
  report.notes = std::move(notes);
  located.repair(std::move(report));
}

// A problem the comments do not report but that C will: located only.
void warn_only(Warning warning, const SourceSpan& where, const std::string& message,
               const std::string& note, const std::string* line = nullptr) {
  LocatedReport report;
  report.where = where;
  report.message = message;
  report.note = note;
  report.line = line;
  located.warn(warning, std::move(report));
}

// A name that C treats as its own gives a program C rejects or misreads.
void check_c_name(const char* name, const SourceSpan& where) {
  if (!located.listening()) return;
  switch (c_name_kind(name)) {
    case CNameKind::none:
      return;
    case CNameKind::keyword:
      return warn_only(Warning::c_keyword, where, quoted(name) + " is a C keyword",
                       "C will reject the program");
    case CNameKind::wrapper_name:
      return warn_only(Warning::c_wrapper_name, where,
                       quoted(name) + " is a name the generated main uses",
                       "C will reject the program or call the wrong function");
    case CNameKind::library_function:
      return warn_only(Warning::c_library_function, where,
                       quoted(name) + " is a C library function",
                       "C will reject the definition or call the library's");
  }
}

TextRecord* make_text(std::initializer_list<std::string_view> parts) {
  TextRecord* record = new_text_record();
  record->count = 0;
  if (!set_text(record, parts))
    fatal_error("translation limit exceeded: text longer than 999 bytes");
  return record;
}

// An identifier that is neither parameter nor variable of the current
// function is declared by its first use, so later uses find it, and reported.
// Returns the comment that goes in front of the identifier: empty when it was
// declared already. A full variable list leaves it undeclared.
std::string_view repair_undeclared(const char* name, const char* message, std::string_view comment,
                                   const SourceSpan& where) {
  if (lookup_name(current(), name) != 0) return {};
  std::vector<LocatedNote> notes;
  if (located.listening()) hints.similar_name(function_table, current(), name, where, notes);
  if (add_var(current(), name)) {
    repaired(message, where, name, quoted(name) + " declared as a variable of " + current_name(),
             std::move(notes));
    check_c_name(name, where);
  } else {
    repaired(message, where, name,
             quoted(name) + " not declared: the variable list of " + current_name() + " is full");
  }
  return comment;
}

// Only variables are followed: parameters are set by the caller.
void read_variable(const char* name, const SourceSpan& where) {
  if (lookup_name(current(), name) == 2) reads.read(name, where);
}

void report_reads_before_set() {
  for (const ReadBeforeSet::Finding& found : reads.findings()) {
    if (found.certain)
      warn_only(Warning::uninitialized, found.where, quoted(found.name) + " is used uninitialized",
                {});
    else
      warn_only(Warning::maybe_uninitialized, found.where,
                quoted(found.name) + " may be used uninitialized",
                "some path through a loop reaches it without an assignment");
  }
  reads.clear();
}

// The calls of this function made before its definition were repaired
// as calls of an undeclared function; each is told where it is defined.
void defined_here(const char* name, const SourceSpan& where) {
  hints.defined(function_table.function_count - 1, where);
  for (const Hints::EarlyCall& call : hints.take_calls_of(name)) {
    LocatedReport report;
    report.severity = Severity::note;
    report.where = call.where;
    report.message = Hints::defined_after(name, where);
    report.line = call.line_kept ? &call.line : nullptr;
    located.report(report);
  }
}

void set_main(const char* name, const SourceSpan& where) {
  set_main_name(name);
  main_name_span = where;
  main_name_line_kept = located.listening() && located.quote_line != nullptr &&
                        located.quote_line(where, main_name_line);
  clear_identifiers();
}

void end_function() {
  clear_identifiers();
}

// Every declaration takes one record that nothing reads, so the pool's budget
// counts functions as well as texts. A refused name leaves the earlier record
// current, and the rest of this definition merges into it.
TextRecord* begin_function(const char* name, const SourceSpan& where) {
  TextRecord* record = make_text({});
  reads.clear();
  if (declare_function(name)) {
    check_c_name(name, where);
    if (located.listening()) defined_here(name, where);
    clear_identifiers();
    function_table.make_last_current();
  } else {
    repaired("Cannot declare function, function name already used.", where, name,
             "the rest of this definition is merged into " + current_name() +
                 ", the function defined before it");
  }
  return record;
}

void set_output(const char* name, const SourceSpan& where) {
  if (lookup_name(current(), name) != 0) {
    set_output_text(current(), name);
    if (located.listening()) {
      read_variable(name, where);
      report_reads_before_set();
    }
    return;
  }
  std::vector<LocatedNote> notes;
  if (located.listening()) hints.similar_name(function_table, current(), name, where, notes);
  repaired("Output not declared", where, name, "output replaced by 0", std::move(notes));
  set_output_text(current(), kUndeclaredOutput);
  if (located.listening()) report_reads_before_set();
}

void clear_params() {
  function_table.clear_params(current());
}

// A full list refuses the item; lists are reduced from their last item
// back, so the items dropped are the first ones of the source.
std::string dropped(std::string_view what, std::string_view name, int capacity) {
  return std::string(what) + " " + quoted(name) + " dropped: " + current_name() +
         " keeps the last " + std::to_string(capacity) + " of its list";
}

void add_parameter(const char* name, const SourceSpan& where) {
  if (located.listening() && lookup_name(current(), name) == 1)
    warn_only(Warning::parameter_declared_twice, where,
              "parameter " + quoted(name) + " declared twice in " + current_name(),
              "C will reject the second declaration");
  if (!add_param(current(), name)) {
    repaired("Max number of parameter reached", where, name,
             dropped("parameter", name, kMaxParams));
    return;
  }
  check_c_name(name, where);
}

void add_variable(const char* name, const SourceSpan& where) {
  int kind = lookup_name(current(), name);
  if (kind == 1) {
    repaired("Var already defined in parameter", where, name,
             "variable not declared: " + quoted(name) + " is a parameter of " + current_name());
    return;
  }
  if (kind == 2)
    warn_only(Warning::variable_declared_twice, where,
              "variable " + quoted(name) + " declared twice in " + current_name(),
              "C will reject the second declaration");
  if (!add_var(current(), name)) {
    repaired("Max number of var reached", where, name, dropped("variable", name, kMaxVars));
    return;
  }
  check_c_name(name, where);
}

void add_top_statement(const TextRecord* statement, const SourceSpan& where) {
  if (!add_statement(current(), statement->text))
    repaired("Max number of statement reached", where, {},
             "statement dropped: " + current_name() + " keeps the last " +
                 std::to_string(kMaxStatements) + " statements of its list");
}

TextRecord* copy_text(const TextRecord* part) {
  return make_text({part->text});
}

TextRecord* assignment(const char* name, const TextRecord* value, const SourceSpan& where) {
  std::string_view repair =
      repair_undeclared(name, "Undeclared ID used in assignment", kAssignedRepair, where);
  if (located.listening()) reads.assign(name, where);
  return make_text({repair, name, " = ", value->text});
}

// The expression goes into a comment; a comment inside it would end that
// comment early.
TextRecord* isolated_expression(const TextRecord* expr, const SourceSpan& where) {
  repaired("Isolated expression", where, {}, "expression commented out");
  if (located.listening() && std::string_view(expr->text).find("/*") != std::string_view::npos)
    warn_only(Warning::comment_in_isolated_expression, where,
              "isolated expression holds a repair comment",
              "the comment around it ends early and C will reject the rest");
  return make_text({kIsolatedRepair, "/*", expr->text, "*/"});
}

// The assigned identifier is taken as written: it is neither looked up nor
// declared.
TextRecord* doubled_assignment(const char* name, const TextRecord* value, const SourceSpan& where) {
  repaired("Invalid assignment", where, name, "'==' read as '='");
  if (located.listening() && lookup_name(current(), name) == 0)
    warn_only(Warning::doubled_assignment_undeclared, where,
              quoted(name) + " assigned with '==' stays undeclared",
              "C will reject the undeclared name");
  if (located.listening()) reads.assign(name, where);
  return make_text({kDoubledRepair, name, "=", value->text});
}

TextRecord* operation(const TextRecord* left, std::string_view op, const TextRecord* right) {
  return make_text({left->text, op, right->text});
}

TextRecord* parenthesized(const TextRecord* expr) {
  return make_text({"(", expr->text, ")"});
}

TextRecord* identifier_expr(const char* name, const SourceSpan& where) {
  std::string_view repair =
      repair_undeclared(name, "Undeclared ID used in expression", kUsedRepair, where);
  if (located.listening()) read_variable(name, where);
  return make_text({repair, name});
}

TextRecord* number_expr(int32_t value) {
  return make_text({decimal_text(value)});
}

// A call matches a function already declared with as many parameters as it
// has arguments; any other call becomes 0, and its argument text is dropped.
TextRecord* call(const char* name, const TextRecord* args, const SourceSpan& where) {
  if (find_function(name, args->count) < 0) {
    std::vector<LocatedNote> notes;
    if (located.listening()) {
      std::string line;
      const bool kept = located.quote_line != nullptr && located.quote_line(where, line);
      hints.unmatched_call(function_table, name, args->count, where, kept ? &line : nullptr, notes);
    }
    repaired("Undeclared function in function call", where, name, "call replaced by 0",
             std::move(notes));
    return make_text({kUndeclaredCall});
  }
  return make_text({name, "(", args->text, ")"});
}

TextRecord* argument_part(const TextRecord* args) {
  TextRecord* record = copy_text(args);
  record->count = args->count;
  return record;
}

TextRecord* no_arguments() {
  return make_text({});
}

// One argument, in front of the arguments that follow it (nullptr for the
// last one).
TextRecord* argument(std::string_view repair, const char* text, const TextRecord* rest) {
  TextRecord* record =
      rest == nullptr ? make_text({repair, text}) : make_text({repair, text, ", ", rest->text});
  record->count = rest == nullptr ? 1 : rest->count + 1;
  return record;
}

TextRecord* number_argument(int32_t value, const TextRecord* rest) {
  return argument({}, decimal_text(value), rest);
}

TextRecord* identifier_argument(const char* name, const TextRecord* rest, const SourceSpan& where) {
  std::string_view repair =
      repair_undeclared(name, "Undeclared ID used in function call", kUsedRepair, where);
  if (located.listening()) read_variable(name, where);
  return argument(repair, name, rest);
}

TextRecord* while_statement(const TextRecord* left, const TextRecord* relop,
                            const TextRecord* right, const TextRecord* body) {
  return make_text({"while (", left->text, relop->text, right->text, ")\n{\n", body->text, "}\n"});
}

// Every statement of a loop body, an inner loop included, ends with ";\n".
TextRecord* loop_statement(const TextRecord* statement, const TextRecord* rest) {
  return make_text({statement->text, ";\n", rest == nullptr ? "" : rest->text});
}

}  // namespace

void run_action(int rule, const SemanticValue* top, const SourceSpan* spans,
                SemanticValue* result) {
  // The place of symbol k of n, as `symbol` gives its value.
  auto at = [spans](int k, int n) -> const SourceSpan& { return spans[k - n]; };
  switch (rule) {
    case 1:  // set_main -> (empty), after the header's ID ';'
      set_main(top[-1].id, spans[-1]);
      break;
    case 3:  // end_function -> (empty), after function_def
      end_function();
      break;
    case 6:  // begin_function -> (empty), after the function's ID
      result->text = begin_function(top[0].id, spans[0]);
      break;
    case 7:  // set_output -> (empty), after KW_OUTPUT ID ';'
      set_output(top[-1].id, spans[-1]);
      break;
    case 10:  // param_part -> (empty)
      clear_params();
      break;
    case 11:  // param_list -> ID ',' param_list
      add_parameter(symbol(top, 1, 3).id, at(1, 3));
      break;
    case 12:  // param_list -> ID
      add_parameter(symbol(top, 1, 1).id, at(1, 1));
      break;
    case 14:  // var_list -> ID ',' var_list
      add_variable(symbol(top, 1, 3).id, at(1, 3));
      break;
    case 15:  // var_list -> ID
      add_variable(symbol(top, 1, 1).id, at(1, 1));
      break;
    case 16:  // stmt_list -> stmt ';' stmt_list
      add_top_statement(symbol(top, 1, 3).text, at(1, 3));
      break;
    case 17:  // stmt_list -> stmt ';'
      add_top_statement(symbol(top, 1, 2).text, at(1, 2));
      break;
    case 18:  // stmt -> simple_stmt
    case 19:  // stmt -> while_stmt
    case 28:  // expr -> call
      result->text = copy_text(symbol(top, 1, 1).text);
      break;
    case 20:  // simple_stmt -> ID '=' expr
      result->text = assignment(symbol(top, 1, 3).id, symbol(top, 3, 3).text, at(1, 3));
      break;
    case 21:  // simple_stmt -> expr
      result->text = isolated_expression(symbol(top, 1, 1).text, at(1, 1));
      break;
    case 22:  // simple_stmt -> ID '=' '=' expr
      result->text = doubled_assignment(symbol(top, 1, 4).id, symbol(top, 4, 4).text, at(1, 4));
      break;
    case 23:  // expr -> expr '+' expr
      result->text = operation(symbol(top, 1, 3).text, " + ", symbol(top, 3, 3).text);
      break;
    case 24:  // expr -> expr '-' expr
      result->text = operation(symbol(top, 1, 3).text, " - ", symbol(top, 3, 3).text);
      break;
    case 25:  // expr -> '(' expr ')'
      result->text = parenthesized(symbol(top, 2, 3).text);
      break;
    case 26:  // expr -> expr '*' expr
      result->text = operation(symbol(top, 1, 3).text, " * ", symbol(top, 3, 3).text);
      break;
    case 27:  // expr -> ID
      result->text = identifier_expr(symbol(top, 1, 1).id, at(1, 1));
      break;
    case 29:  // expr -> NUM
      result->text = number_expr(symbol(top, 1, 1).num);
      break;
    case 30:  // call -> ID '(' arg_part ')'
      result->text = call(symbol(top, 1, 4).id, symbol(top, 3, 4).text, at(1, 4));
      break;
    case 31:  // arg_part -> arg_list
      result->text = argument_part(symbol(top, 1, 1).text);
      break;
    case 32:  // arg_part -> (empty)
      result->text = no_arguments();
      break;
    case 33:  // arg_list -> NUM ',' arg_list
      result->text = number_argument(symbol(top, 1, 3).num, symbol(top, 3, 3).text);
      break;
    case 34:  // arg_list -> NUM
      result->text = number_argument(symbol(top, 1, 1).num, nullptr);
      break;
    case 35:  // arg_list -> ID ',' arg_list
      result->text = identifier_argument(symbol(top, 1, 3).id, symbol(top, 3, 3).text, at(1, 3));
      break;
    case 36:  // arg_list -> ID
      result->text = identifier_argument(symbol(top, 1, 1).id, nullptr, at(1, 1));
      break;
    case 37:  // while_stmt -> KW_WHILE '(' expr relop expr ')' KW_DO KW_BEGIN loop_body KW_END
      if (located.listening()) reads.loop(join(at(1, 10), at(10, 10)), at(8, 10));
      result->text = while_statement(symbol(top, 3, 10).text, symbol(top, 4, 10).text,
                                     symbol(top, 5, 10).text, symbol(top, 9, 10).text);
      break;
    case 38:  // relop -> GE_OP
      result->text = make_text({" >= "});
      break;
    case 39:  // relop -> LE_OP
      result->text = make_text({" <= "});
      break;
    case 40:  // relop -> NE_OP
      result->text = make_text({" != "});
      break;
    case 41:  // relop -> GT_OP
      result->text = make_text({" > "});
      break;
    case 42:  // relop -> LT_OP
      result->text = make_text({" < "});
      break;
    case 43:  // relop -> '='
      result->text = make_text({" == "});
      break;
    case 44:  // loop_body -> stmt ';' loop_body
      result->text = loop_statement(symbol(top, 1, 3).text, symbol(top, 3, 3).text);
      break;
    case 45:  // loop_body -> stmt ';'
      result->text = loop_statement(symbol(top, 1, 2).text, nullptr);
      break;
    default:  // rules 2, 4, 5, 8, 9 and 13 have no action
      break;
  }
}

void check_program() {
  if (!located.listening() || function_table.is_declared(main_name)) return;
  warn_only(Warning::main_never_defined, main_name_span,
            "main function " + quoted(main_name) + " is never defined",
            "the generated main will do nothing", main_name_line_kept ? &main_name_line : nullptr);
}
