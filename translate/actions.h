// The actions of the grammar rules: they check names, fill the function
// table and build the C text of expressions and statements. Each grammar row
// names its action, or none; the build checks that every row fits the action
// it names and that every action is named by some row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "diagnostics/position.h"
#include "scanner/tokens.h"
#include "translate/operators.h"

struct Translation;

// ORDER: the rows of kActionShapes.
enum class Action : uint8_t {
  none,
  // Action points: empty rules that run as soon as the parser reaches them;
  // they read the symbols before the point.
  set_main,        // after the header's ID ';'
  end_function,    // after a function definition
  begin_function,  // after the function's ID
  set_output,      // after KW_OUTPUT ID ';'
  clear_params,    // an empty parameter part
  // Lists, reduced from their last item back: the item is symbol 1.
  add_parameter,
  add_variable,
  add_statement,
  // Texts, each in a fresh record of the pool.
  copy_text,  // symbol 1's text
  assignment,
  isolated_expression,
  doubled_assignment,
  arithmetic,  // symbol 2 is an operator, the one the rule names
  parenthesize,
  identifier,
  number,
  call,
  argument_part,
  no_arguments,
  number_argument,      // symbol 1, then the list at symbol 3 if any
  identifier_argument,  // the same
  while_statement,
  greater_or_equal,
  less_or_equal,
  not_equal,
  greater,
  less,
  equal,
  loop_statement,  // symbol 1, then the body at symbol 3 if any
};

// The repair an action made, which makes the C program differ from the
// source as written.
enum class Repair : uint8_t {
  none,
  // An identifier (expr, simple_stmt or arg_list) that no declaration named:
  // declared as a variable here, its C text preceded by a comment; when the
  // variable list was full it stays undeclared and its name names nothing.
  declared_variable,
  doubled_assignment,  // simple_stmt: `==` read as `=`
  commented_out,       // simple_stmt: an isolated expression, a comment in C
  call_made_zero,      // call: no function of that name and arity; 0, arguments dropped
  output_made_zero,    // set_output: the output names nothing; the function returns 0
  function_merged,     // begin_function: the name was taken; the rest joins that record
  dropped,             // param_list, var_list, stmt_list: the item is not in the table
};

// What an action made of its rule beside the C text, written by the action
// as it decides it, for the readers of the program (the syntax tree puts it
// on the rule's node): its repair and the comment that says so in the C
// text, whether the name it took was declared there (a list's item, a first
// use, a function's head), and the function record a call calls or a head
// names.
struct ActionRecord {
  Repair repair = Repair::none;
  // The repair comment as the text holds it, its line break included; it
  // lives as long as the program (a constant of the actions).
  std::string_view comment;
  bool declared = false;
  int32_t callee = -1;
};

// What an action reads of the right side: symbol k's value is an
// identifier, a number or a text, or symbol k is an operator (which the
// rule, not a value, tells), or it is not read.
enum class Operand : uint8_t { unread, identifier, number, an_operator, text };

// The right sides an action fits: their lengths, and what it reads of their
// first symbols. Action points fit empty rules only.
struct ActionShape {
  Action action;
  int8_t min_length;
  int8_t max_length;
  std::array<Operand, 10> reads;
};

namespace action_shapes {
using enum Operand;
inline constexpr std::array<Operand, 10> kNothing = {};
// clang-format off
inline constexpr ActionShape kActionShapes[] = {
    {Action::none, 0, 127, kNothing},
    {Action::set_main, 0, 0, kNothing},
    {Action::end_function, 0, 0, kNothing},
    {Action::begin_function, 0, 0, kNothing},
    {Action::set_output, 0, 0, kNothing},
    {Action::clear_params, 0, 0, kNothing},
    {Action::add_parameter, 1, 3, {identifier}},
    {Action::add_variable, 1, 3, {identifier}},
    {Action::add_statement, 2, 3, {text}},
    {Action::copy_text, 1, 1, {text}},
    {Action::assignment, 3, 3, {identifier, unread, text}},
    {Action::isolated_expression, 1, 1, {text}},
    {Action::doubled_assignment, 4, 4, {identifier, unread, unread, text}},
    {Action::arithmetic, 3, 3, {text, an_operator, text}},
    {Action::parenthesize, 3, 3, {unread, text}},
    {Action::identifier, 1, 1, {identifier}},
    {Action::number, 1, 1, {number}},
    {Action::call, 4, 4, {identifier, unread, text}},
    {Action::argument_part, 1, 1, {text}},
    {Action::no_arguments, 0, 0, kNothing},
    {Action::number_argument, 1, 3, {number, unread, text}},
    {Action::identifier_argument, 1, 3, {identifier, unread, text}},
    {Action::while_statement, 10, 10, {unread, unread, text, text, text, unread, unread, unread, text}},
    {Action::greater_or_equal, 1, 1, kNothing},
    {Action::less_or_equal, 1, 1, kNothing},
    {Action::not_equal, 1, 1, kNothing},
    {Action::greater, 1, 1, kNothing},
    {Action::less, 1, 1, kNothing},
    {Action::equal, 1, 1, kNothing},
    {Action::loop_statement, 2, 3, {text, unread, text}},
};
// clang-format on
}  // namespace action_shapes

using action_shapes::kActionShapes;
inline constexpr int kActionCount = static_cast<int>(std::size(kActionShapes));

constexpr bool action_shapes_in_order() {
  for (int a = 0; a < kActionCount; ++a)
    if (static_cast<int>(kActionShapes[a].action) != a) return false;
  return true;
}
static_assert(action_shapes_in_order(), "kActionShapes out of the Action order");

// Runs `action` for a rule of `length` symbols. `top` is the top entry of the
// value stack: symbol k is at top[k - length]; for an action point, the
// symbol directly before the point is top[0] and the one before that
// top[-1]. `spans` holds the symbols' places in the source, alike. `result`
// holds the preset value and receives the action's. `op` is the rule's
// operator, which the arithmetic action writes (its token carries no value).
// What the action made beside its text is then in t.made.
void run_action(Translation& t, Action action, Operator op, int length, const SemanticValue* top,
                const SourceSpan* spans, SemanticValue* result);

// After a parse that reached the end of the source: the warnings that need
// the whole program (a main function that is never defined).
void check_program(Translation& t);
