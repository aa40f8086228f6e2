// The source language's grammar as data: its terminals with their token
// codes, its nonterminals and its numbered rules. The table construction,
// the parse engine and the tests all read these rows; nothing else spells the
// grammar out.
//
// Symbols are small integers: the terminals first, with end of input as 0,
// then the nonterminals. A right side is padded with end_of_input, which no
// rule names, so the first padding entry ends it. Rules are numbered from 1
// in the order of their rows, as the trace and the tables name them; rule 0 is
// the start rule that the table construction adds (program followed by end
// of input).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "scanner/tokens.h"
#include "translate/actions.h"
#include "translate/operators.h"

namespace grammar {

// ORDER: the rows of kTerminals and kNonterminals.
// clang-format off
enum Symbol : int8_t {
  end_of_input, kw_begin, kw_end, kw_input, kw_output, kw_while, kw_do, kw_function, kw_main,
  kw_var, ge_op, le_op, gt_op, lt_op, ne_op, num, id, plus, minus, star, assign, semicolon,
  lparen, rparen, comma,
  program, set_main, function_list, end_function, function_def, begin_function, set_output,
  param_part, param_list, body, var_list, stmt_list, stmt, simple_stmt, expr, call, arg_part,
  arg_list, while_stmt, relop, loop_body,
  symbol_count
};
// clang-format on

inline constexpr int kSymbolCount = symbol_count;
// The nonterminals start with program, right after the last terminal.
inline constexpr int kTerminalCount = program;
inline constexpr int kNonterminalCount = kSymbolCount - kTerminalCount;
inline constexpr int kMaxRuleLength = 14;

// What the LALR(1) construction must find for this grammar; the build stops
// when it finds anything else. The only conflicts are those of an operator
// rule against an operator token, each settled by precedence as a reduction.
inline constexpr int kStateCount = 90;
inline constexpr int kReduceOnlyStates = 32;
inline constexpr int kPrecedenceConflicts = 9;
// The class of a token code that names no terminal: no state shifts it.
inline constexpr int kUndefinedTerminal = kTerminalCount;

// The operators are the terminals with a precedence level above 0; every
// such level is left-associative. A rule whose right side holds an operator
// is an operator rule and takes that operator's level.
struct TerminalRow {
  Symbol symbol;
  int code;
  const char* name;
  int8_t precedence;
};

inline constexpr TerminalRow kTerminals[] = {
    {end_of_input, 0, "$end", 0},
    {kw_begin, KW_BEGIN, "KW_BEGIN", 0},
    {kw_end, KW_END, "KW_END", 0},
    {kw_input, KW_INPUT, "KW_INPUT", 0},
    {kw_output, KW_OUTPUT, "KW_OUTPUT", 0},
    {kw_while, KW_WHILE, "KW_WHILE", 0},
    {kw_do, KW_DO, "KW_DO", 0},
    {kw_function, KW_FUNCTION, "KW_FUNCTION", 0},
    {kw_main, KW_MAIN, "KW_MAIN", 0},
    {kw_var, KW_VAR, "KW_VAR", 0},
    {ge_op, GE_OP, "GE_OP", 0},
    {le_op, LE_OP, "LE_OP", 0},
    {gt_op, GT_OP, "GT_OP", 0},
    {lt_op, LT_OP, "LT_OP", 0},
    {ne_op, NE_OP, "NE_OP", 0},
    {num, NUM, "NUM", 0},
    {id, ID, "ID", 0},
    {plus, '+', "'+'", 1},
    {minus, '-', "'-'", 1},
    {star, '*', "'*'", 1},
    {assign, '=', "'='", 0},
    {semicolon, ';', "';'", 0},
    {lparen, '(', "'('", 0},
    {rparen, ')', "')'", 0},
    {comma, ',', "','", 0},
};
static_assert(std::size(kTerminals) == kTerminalCount);

struct NonterminalRow {
  Symbol symbol;
  const char* name;
};

inline constexpr NonterminalRow kNonterminals[] = {
    {program, "program"},
    {set_main, "set_main"},
    {function_list, "function_list"},
    {end_function, "end_function"},
    {function_def, "function_def"},
    {begin_function, "begin_function"},
    {set_output, "set_output"},
    {param_part, "param_part"},
    {param_list, "param_list"},
    {body, "body"},
    {var_list, "var_list"},
    {stmt_list, "stmt_list"},
    {stmt, "stmt"},
    {simple_stmt, "simple_stmt"},
    {expr, "expr"},
    {call, "call"},
    {arg_part, "arg_part"},
    {arg_list, "arg_list"},
    {while_stmt, "while_stmt"},
    {relop, "relop"},
    {loop_body, "loop_body"},
};
static_assert(std::size(kNonterminals) == kNonterminalCount);

inline constexpr Symbol kStartSymbol = program;

struct RuleRow {
  Symbol lhs;
  std::array<Symbol, kMaxRuleLength> rhs;
  Action action;
};

// Rule r is kRules[r - 1]. The empty rules set_main, end_function,
// begin_function and set_output are action points: they stand inside longer
// rules so that their actions run as soon as the parser reaches them.
// clang-format off
inline constexpr RuleRow kRules[] = {
    {set_main, {}, Action::set_main},
    {program, {kw_main, kw_function, assign, id, semicolon, set_main, function_list},
     Action::none},
    {end_function, {}, Action::end_function},
    {function_list, {function_def, end_function, function_list}, Action::none},
    {function_list, {}, Action::none},
    {begin_function, {}, Action::begin_function},
    {set_output, {}, Action::set_output},
    {function_def, {kw_function, id, begin_function, lparen, kw_input, param_part, rparen,
                    kw_begin, body, kw_output, id, semicolon, set_output, kw_end},
     Action::none},
    {param_part, {param_list}, Action::none},
    {param_part, {}, Action::clear_params},
    {param_list, {id, comma, param_list}, Action::add_parameter},
    {param_list, {id}, Action::add_parameter},
    {body, {kw_var, var_list, semicolon, stmt_list}, Action::none},
    {var_list, {id, comma, var_list}, Action::add_variable},
    {var_list, {id}, Action::add_variable},
    {stmt_list, {stmt, semicolon, stmt_list}, Action::add_statement},
    {stmt_list, {stmt, semicolon}, Action::add_statement},
    {stmt, {simple_stmt}, Action::copy_text},
    {stmt, {while_stmt}, Action::copy_text},
    {simple_stmt, {id, assign, expr}, Action::assignment},
    {simple_stmt, {expr}, Action::isolated_expression},
    {simple_stmt, {id, assign, assign, expr}, Action::doubled_assignment},
    {expr, {expr, plus, expr}, Action::arithmetic},
    {expr, {expr, minus, expr}, Action::arithmetic},
    {expr, {lparen, expr, rparen}, Action::parenthesize},
    {expr, {expr, star, expr}, Action::arithmetic},
    {expr, {id}, Action::identifier},
    {expr, {call}, Action::copy_text},
    {expr, {num}, Action::number},
    {call, {id, lparen, arg_part, rparen}, Action::call},
    {arg_part, {arg_list}, Action::argument_part},
    {arg_part, {}, Action::no_arguments},
    {arg_list, {num, comma, arg_list}, Action::number_argument},
    {arg_list, {num}, Action::number_argument},
    {arg_list, {id, comma, arg_list}, Action::identifier_argument},
    {arg_list, {id}, Action::identifier_argument},
    {while_stmt, {kw_while, lparen, expr, relop, expr, rparen, kw_do, kw_begin, loop_body,
                  kw_end},
     Action::while_statement},
    {relop, {ge_op}, Action::greater_or_equal},
    {relop, {le_op}, Action::less_or_equal},
    {relop, {ne_op}, Action::not_equal},
    {relop, {gt_op}, Action::greater},
    {relop, {lt_op}, Action::less},
    {relop, {assign}, Action::equal},
    {loop_body, {stmt, semicolon, loop_body}, Action::loop_statement},
    {loop_body, {stmt, semicolon}, Action::loop_statement},
};
// clang-format on
inline constexpr int kRuleCount = static_cast<int>(std::size(kRules));

constexpr int rhs_length(const RuleRow& rule) {
  int n = 0;
  while (n < kMaxRuleLength && rule.rhs[n] != end_of_input) ++n;
  return n;
}

constexpr bool is_operator(int terminal) {
  return terminal > end_of_input && terminal < kTerminalCount &&
         kTerminals[terminal].precedence > 0;
}

// Each operator of the terminal rows (a precedence above 0) is the Operator
// whose C text writes its token code; the build checks that every operator
// row has one and every Operator its row.
constexpr std::optional<Operator> operator_of(int terminal) {
  if (!is_operator(terminal)) return std::nullopt;
  return operator_of_code(kTerminals[terminal].code);
}

constexpr bool operators_match_terminals() {
  for (int t = 0; t < kTerminalCount; ++t)
    if (is_operator(t) && !operator_of(t)) return false;
  for (Operator op : kOperators) {
    int rows = 0;
    for (int t = 0; t < kTerminalCount; ++t) rows += operator_of(t) == op ? 1 : 0;
    if (rows != 1) return false;
  }
  return true;
}
static_assert(operators_match_terminals(),
              "an operator terminal whose token code no Operator writes, or an Operator without "
              "its terminal row; HACKING's recipe \"An operator\" lists every place it reaches");

// Rule r, counted from 1 as the rows are.
constexpr bool is_operator_rule(int rule) {
  const RuleRow& row = kRules[rule - 1];
  for (int k = 0; k < rhs_length(row); ++k)
    if (is_operator(row.rhs[k])) return true;
  return false;
}

// Per rule number, 0 being the start rule: what the engine needs at a
// reduction.
struct RuleShape {
  std::array<int8_t, kRuleCount + 1> length;
  std::array<Symbol, kRuleCount + 1> lhs;
  std::array<Action, kRuleCount + 1> action;
  std::array<bool, kRuleCount + 1> has_action;
  // The operator of a rule whose right side holds one (the arithmetic
  // action's); plus elsewhere, where nothing reads it.
  std::array<Operator, kRuleCount + 1> op;
};

constexpr RuleShape make_rule_shape() {
  RuleShape shape{};
  shape.length[0] = 2;
  shape.lhs[0] = symbol_count;  // the start rule's own left side
  for (int r = 1; r <= kRuleCount; ++r) {
    shape.length[r] = static_cast<int8_t>(rhs_length(kRules[r - 1]));
    shape.lhs[r] = kRules[r - 1].lhs;
    shape.action[r] = kRules[r - 1].action;
    shape.has_action[r] = kRules[r - 1].action != Action::none;
    shape.op[r] = Operator::plus;
    for (int k = 0; k < shape.length[r]; ++k)
      if (operator_of(kRules[r - 1].rhs[k])) shape.op[r] = *operator_of(kRules[r - 1].rhs[k]);
  }
  return shape;
}

inline constexpr RuleShape kRuleShape = make_rule_shape();

// The largest positive token code that names a terminal.
inline constexpr int kMaxTokenCode = ID;

constexpr std::array<int8_t, kMaxTokenCode + 1> make_token_classes() {
  std::array<int8_t, kMaxTokenCode + 1> classes{};
  for (int8_t& c : classes) c = kUndefinedTerminal;
  for (const TerminalRow& t : kTerminals) classes[t.code] = t.symbol;
  return classes;
}

inline constexpr std::array<int8_t, kMaxTokenCode + 1> kTokenClasses = make_token_classes();

// The terminal a token code stands for: every code of 0 or less is end of
// input, and a code that no terminal has is kUndefinedTerminal.
constexpr int token_class(int code) {
  if (code <= 0) return end_of_input;
  if (code > kMaxTokenCode) return kUndefinedTerminal;
  return kTokenClasses[code];
}

// The name the construction's dump prints for a symbol; the start rule's
// left side is the symbol after the last nonterminal.
constexpr const char* symbol_name(int symbol) {
  if (symbol >= 0 && symbol < kTerminalCount) return kTerminals[symbol].name;
  if (symbol >= kTerminalCount && symbol < kSymbolCount)
    return kNonterminals[symbol - kTerminalCount].name;
  return "$accept";
}

// The same names packed into one array of characters, which is how the
// translator itself reads them (the parse trace, the parse tree): a table of
// pointers would cost the statically linked program one relocation per name
// at every start, whether it prints a name or not.
struct PackedSymbolNames {
  static constexpr int kBytes = [] {
    int bytes = 0;
    for (int s = 0; s < kSymbolCount; ++s)
      bytes += static_cast<int>(std::string_view(symbol_name(s)).size()) + 1;
    return bytes;
  }();
  std::array<char, kBytes> text{};
  std::array<int16_t, kSymbolCount> start{};
};

constexpr PackedSymbolNames pack_symbol_names() {
  PackedSymbolNames packed;
  int at = 0;
  for (int s = 0; s < kSymbolCount; ++s) {
    packed.start[s] = static_cast<int16_t>(at);
    for (char c : std::string_view(symbol_name(s))) packed.text[at++] = c;
    packed.text[at++] = '\0';
  }
  return packed;
}

inline constexpr PackedSymbolNames kPackedSymbolNames = pack_symbol_names();

// symbol_name for a grammar symbol, from the packed names.
inline const char* packed_symbol_name(int symbol) {
  return kPackedSymbolNames.text.data() + kPackedSymbolNames.start[symbol];
}

constexpr bool rows_follow_symbol_order() {
  for (int i = 0; i < kTerminalCount; ++i)
    if (kTerminals[i].symbol != i) return false;
  for (int i = 0; i < kNonterminalCount; ++i)
    if (kNonterminals[i].symbol != kTerminalCount + i) return false;
  return true;
}
static_assert(rows_follow_symbol_order(), "rows out of the Symbol order");

constexpr bool rules_are_well_formed() {
  for (const RuleRow& rule : kRules) {
    if (rule.lhs < kTerminalCount) return false;
    for (int k = rhs_length(rule); k < kMaxRuleLength; ++k)
      if (rule.rhs[k] != end_of_input) return false;
  }
  return true;
}
static_assert(rules_are_well_formed(), "a left side is a terminal or a right side has a gap");

// What a symbol's value is to the actions: the token's identifier or number,
// or the text of a nonterminal; any other token carries nothing.
constexpr Operand operand_of(Symbol symbol) {
  if (symbol == id) return Operand::identifier;
  if (symbol == num) return Operand::number;
  if (is_operator(symbol)) return Operand::an_operator;
  if (symbol >= kTerminalCount) return Operand::text;
  return Operand::unread;
}

// The row's right side has a length the action takes, and holds what the
// action reads where it reads it.
constexpr bool row_fits_its_action(const RuleRow& rule) {
  const ActionShape& shape = kActionShapes[static_cast<int>(rule.action)];
  const int length = rhs_length(rule);
  if (length < shape.min_length || length > shape.max_length) return false;
  for (int k = 0; k < length && k < static_cast<int>(shape.reads.size()); ++k)
    if (shape.reads[k] != Operand::unread && operand_of(rule.rhs[k]) != shape.reads[k])
      return false;
  return true;
}

constexpr bool rows_fit_their_actions() {
  for (const RuleRow& rule : kRules)
    if (!row_fits_its_action(rule)) return false;
  return true;
}
static_assert(rows_fit_their_actions(), "a row names an action that reads other symbols");

// Every action is some row's: the switch has no case that nothing runs.
constexpr bool every_action_is_named() {
  for (int a = 1; a < kActionCount; ++a) {
    bool named = false;
    for (const RuleRow& rule : kRules) named = named || static_cast<int>(rule.action) == a;
    if (!named) return false;
  }
  return true;
}
static_assert(every_action_is_named(), "an action that no row names");

}  // namespace grammar
