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
#include <string_view>

#include "diagnostics/channel.h"
#include "diagnostics/fatal.h"
#include "scanner/identifier_table.h"
#include "translate/function_table.h"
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

// Symbol k of a rule of n symbols, on the value stack whose top entry is top.
const SemanticValue& symbol(const SemanticValue* top, int k, int n) {
  return top[k - n];
}

int current() {
  return function_table.current_function;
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
std::string_view repair_undeclared(const char* name, const char* message,
                                   std::string_view comment) {
  if (lookup_name(current(), name) != 0) return {};
  add_var(current(), name);
  yyerror(message);
  return comment;
}

void set_main(const char* name) {
  set_main_name(name);
  clear_identifiers();
}

void end_function() {
  clear_identifiers();
}

// Every declaration takes one record that nothing reads, so the pool's budget
// counts functions as well as texts. A refused name leaves the earlier record
// current, and the rest of this definition merges into it.
TextRecord* begin_function(const char* name) {
  TextRecord* record = make_text({});
  if (declare_function(name)) {
    clear_identifiers();
    function_table.make_last_current();
  } else {
    yyerror("Cannot declare function, function name already used.");
  }
  return record;
}

void set_output(const char* name) {
  if (lookup_name(current(), name) != 0) {
    set_output_text(current(), name);
    return;
  }
  yyerror("Output not declared");
  set_output_text(current(), kUndeclaredOutput);
}

void clear_params() {
  function_table.clear_params(current());
}

void add_parameter(const char* name) {
  if (!add_param(current(), name)) yyerror("Max number of parameter reached");
}

void add_variable(const char* name) {
  if (lookup_name(current(), name) == 1) {
    yyerror("Var already defined in parameter");
    return;
  }
  if (!add_var(current(), name)) yyerror("Max number of var reached");
}

void add_top_statement(const TextRecord* statement) {
  if (!add_statement(current(), statement->text)) yyerror("Max number of statement reached");
}

TextRecord* copy_text(const TextRecord* part) {
  return make_text({part->text});
}

TextRecord* assignment(const char* name, const TextRecord* value) {
  std::string_view repair =
      repair_undeclared(name, "Undeclared ID used in assignment", kAssignedRepair);
  return make_text({repair, name, " = ", value->text});
}

TextRecord* isolated_expression(const TextRecord* expr) {
  yyerror("Isolated expression");
  return make_text({kIsolatedRepair, "/*", expr->text, "*/"});
}

// The assigned identifier is taken as written: it is neither looked up nor
// declared.
TextRecord* doubled_assignment(const char* name, const TextRecord* value) {
  yyerror("Invalid assignment");
  return make_text({kDoubledRepair, name, "=", value->text});
}

TextRecord* operation(const TextRecord* left, std::string_view op, const TextRecord* right) {
  return make_text({left->text, op, right->text});
}

TextRecord* parenthesized(const TextRecord* expr) {
  return make_text({"(", expr->text, ")"});
}

TextRecord* identifier_expr(const char* name) {
  std::string_view repair =
      repair_undeclared(name, "Undeclared ID used in expression", kUsedRepair);
  return make_text({repair, name});
}

TextRecord* number_expr(int32_t value) {
  return make_text({decimal_text(value)});
}

// A call matches a function already declared with as many parameters as it
// has arguments; any other call becomes 0, and its argument text is dropped.
TextRecord* call(const char* name, const TextRecord* args) {
  if (find_function(name, args->count) < 0) {
    yyerror("Undeclared function in function call");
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

TextRecord* identifier_argument(const char* name, const TextRecord* rest) {
  std::string_view repair =
      repair_undeclared(name, "Undeclared ID used in function call", kUsedRepair);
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

void run_action(int rule, const SemanticValue* top, SemanticValue* result) {
  switch (rule) {
    case 1:  // set_main -> (empty), after the header's ID ';'
      set_main(top[-1].id);
      break;
    case 3:  // end_function -> (empty), after function_def
      end_function();
      break;
    case 6:  // begin_function -> (empty), after the function's ID
      result->text = begin_function(top[0].id);
      break;
    case 7:  // set_output -> (empty), after KW_OUTPUT ID ';'
      set_output(top[-1].id);
      break;
    case 10:  // param_part -> (empty)
      clear_params();
      break;
    case 11:  // param_list -> ID ',' param_list
      add_parameter(symbol(top, 1, 3).id);
      break;
    case 12:  // param_list -> ID
      add_parameter(symbol(top, 1, 1).id);
      break;
    case 14:  // var_list -> ID ',' var_list
      add_variable(symbol(top, 1, 3).id);
      break;
    case 15:  // var_list -> ID
      add_variable(symbol(top, 1, 1).id);
      break;
    case 16:  // stmt_list -> stmt ';' stmt_list
      add_top_statement(symbol(top, 1, 3).text);
      break;
    case 17:  // stmt_list -> stmt ';'
      add_top_statement(symbol(top, 1, 2).text);
      break;
    case 18:  // stmt -> simple_stmt
    case 19:  // stmt -> while_stmt
    case 28:  // expr -> call
      result->text = copy_text(symbol(top, 1, 1).text);
      break;
    case 20:  // simple_stmt -> ID '=' expr
      result->text = assignment(symbol(top, 1, 3).id, symbol(top, 3, 3).text);
      break;
    case 21:  // simple_stmt -> expr
      result->text = isolated_expression(symbol(top, 1, 1).text);
      break;
    case 22:  // simple_stmt -> ID '=' '=' expr
      result->text = doubled_assignment(symbol(top, 1, 4).id, symbol(top, 4, 4).text);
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
      result->text = identifier_expr(symbol(top, 1, 1).id);
      break;
    case 29:  // expr -> NUM
      result->text = number_expr(symbol(top, 1, 1).num);
      break;
    case 30:  // call -> ID '(' arg_part ')'
      result->text = call(symbol(top, 1, 4).id, symbol(top, 3, 4).text);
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
      result->text = identifier_argument(symbol(top, 1, 3).id, symbol(top, 3, 3).text);
      break;
    case 36:  // arg_list -> ID
      result->text = identifier_argument(symbol(top, 1, 1).id, nullptr);
      break;
    case 37:  // while_stmt -> KW_WHILE '(' expr relop expr ')' KW_DO KW_BEGIN loop_body KW_END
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
